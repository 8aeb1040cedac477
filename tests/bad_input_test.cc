// Bad input, end to end, for every program: one table of command lines, each
// row a test of its own, run in a fresh directory of fixtures. Each row gives
// the text and status it must end with; afterwards every fixture holds the
// bytes it held before, and the only file that may appear or change is the
// row's own output. A row that cannot run here (it needs root, a mount, a
// tool) is reported as skipped.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>

#include "testkit.h"

using namespace testkit;
namespace fs = std::filesystem;

namespace {

const float inf = std::numeric_limits<float>::infinity();
const float tiny = std::bit_cast<float>(0x00000001u);  // the least subnormal

const std::string problems = "File Problems!!\n";
const std::string not_same = "Files Not Same Length!!\n";
const std::string cant_list = "Can't open input (or output) file!!\n";
const std::string modulus_usage = "useage: modulus infile.fft outfile.fft\n";
const std::string decibel_usage = "useage: decibel infile.fft outfile.fft\n";
const std::string subtract_usage = "useage: subtract infile.fft infile2.fft outfile.fft\n";
const std::string average_usage = "useage: average infile.fft <infile2.fft ...> outfile.fft\n";
const std::string listdump_usage =
    "useage: listdump filein.fft<mat>\n        Converts .mat to .fft, and .fft to .mat\n";
// What --help adds to the usage text.
const std::string modulus_about =
    "Writes a frame of magnitudes: |DC|, |Nyquist| and the magnitude of each bin.\n";
const std::string decibel_about =
    "Writes a frame of levels in dB: 20 log10 of |DC|, |Nyquist| and each bin's magnitude.\n";
const std::string subtract_about = "Writes the bin-by-bin magnitude difference of two frames of one length.\n";
const std::string average_about = "Writes the average of frames of one length and prints how many it read.\n";
const std::string listdump_about =
    "Prints a frame as a list named after its path; a path whose first '.' is followed by m prints nothing.\n"
    "listdump -t [-r RATE] filein.fft prints a table of every bin instead: its number, its frequency in Hz\n"
    "with the sample rate RATE, and its level in dB, 10 log10 of its power (-inf for 0).\n";
const std::string frames_usage = "useage: frames [-n SIZE] [-s STEP] [-w WINDOW] [-c CHANNEL] [-a] [-p] AUDIO PREFIX\n";
const std::string frames_about =
    "Cuts a recording (any format libsndfile reads; - for standard input) into blocks of SIZE samples\n"
    "(4096) every STEP (SIZE/2), weighs each by a window (hann; rect, hamming, blackman, blackman-harris,\n"
    "flattop) and writes its spectrum as the frame PREFIX.<k>.fft. -c takes channel N, not the mean of\n"
    "all; -a scales to amplitude (a full-scale sine reads 1.0); -p zero-pads the last part block.\n"
    "Prints the count and the sample rate: N frames, RATE Hz.\n";
const std::string frame_size = ": an even number of samples from 2 to 2147483646\n";

const std::string dbplot_usage =
    "useage: dbplot <-a> filein.fft\n        Displays Mag. Spectrum in GL/XWindow\n"
    "        -a causes absolute (non-normalized) display\n";

std::string cant_open(const std::string& path) { return "Can't open output file " + path + "\n"; }
std::string cant_write(const std::string& path) { return "Can't write output file " + path + "\n"; }

// Directories of 200, 200 and 191 characters: with "/in.fft" a path of 600.
const std::string deep = std::string(200, 'd') + "/" + std::string(200, 'e') + "/" + std::string(191, 'f');
// One name of 600 characters, longer than any file name may be; one of 250,
// which leaves no room for a suffix.
const std::string long_name(600, 'x');
const std::string name250(250, 'n');

// The other user of the rows that need one.
const uid_t nobody = 65534;
const gid_t nogroup = 65534;

// A 16-bit WAV of one channel at 8000 Hz.
std::string wav(const std::vector<std::int16_t>& samples) {
  auto word = [](std::uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; i++) s += char(v >> (8 * i));
    return s;
  };
  std::string data;
  for (auto x : samples) data += word(std::uint16_t(x), 2);
  return "RIFF" + word(36 + std::uint32_t(data.size()), 4) + "WAVEfmt " + word(16, 4) + word(1, 2) + word(1, 2) +
         word(8000, 4) + word(16000, 4) + word(2, 2) + word(16, 2) + "data" + word(std::uint32_t(data.size()), 4) + data;
}

// The fixtures, made afresh for each row.
void make_fixtures(const std::string& dir) {
  // Five samples of 0.5; 64 of silence.
  write_file(dir + "/half.wav", wav(std::vector<std::int16_t>(5, 16384)));
  write_file(dir + "/quiet.wav", wav(std::vector<std::int16_t>(64, 0)));
  write_file(dir + "/a.fft", be({-1.5f, 2, 3, -4}));
  write_file(dir + "/b.fft", be({1, -1, 0, 1}));
  write_file(dir + "/short.fft", be({1, 2}));
  write_file(dir + "/ragged.fft", be({1, 2}) + "\x01\x02");  // still two values
  write_file(dir + "/odd.fft", be({1, 2, 3}));
  write_file(dir + "/lone.fft", be({1}));
  write_file(dir + "/empty.fft", "");
  write_file(dir + "/one.fft", "\x3f");
  write_file(dir + "/three.fft", std::string("\x3f\x80\x00", 3));
  write_file(dir + "/nodot", be({3, 4, 0, 5}));
  // NaN, a subnormal Nyquist value, a bin (-inf, 0), a bin of subnormals
  // whose squares vanish, and a plain bin (3, 4).
  write_file(dir + "/special.fft", be({NAN, -tiny, -inf, 0, tiny, -1e-39f, 3, 4}));
  write_file(dir + "/big.fft", be(std::vector<float>(1024, 2)));
  fs::create_directories(dir + "/dir.fft");
  fs::create_directories(dir + "/dir");
  // Paths listdump opens and skips: a lower-case m after the first '.'.
  fs::create_directories(dir + "/run.m2");
  for (const char* f : {"/tone.mat", "/tone.mag.fft", "/run.m2/tone.fft"}) write_file(dir + f, be({1, 2, 3, 4, 5, 6, 7, 8}));
  fs::create_directories(dir + "/" + deep);
  write_file(dir + "/" + deep + "/in.fft", be({-1.5f, 2, 3, -4}));
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0666), 0);
  ASSERT_EQ(mkfifo((dir + "/fifo2").c_str(), 0666), 0);
  // Outputs reached through other names: a symbolic link to a file, one to
  // an input, and a file of two names.
  write_file(dir + "/tgt.fft", "old target");
  ASSERT_EQ(symlink("tgt.fft", (dir + "/lnk").c_str()), 0);
  ASSERT_EQ(symlink("a.fft", (dir + "/lin").c_str()), 0);
  write_file(dir + "/two.fft", "two names");
  ASSERT_EQ(link((dir + "/two.fft").c_str(), (dir + "/two-too.fft").c_str()), 0);
  // A frame of 4 KiB under a name of 250 characters, and one with the
  // setuid and setgid bits.
  write_file(dir + "/" + name250, be(std::vector<float>(1024, 2)));
  write_file(dir + "/su.fft", "setuid");
  chmod((dir + "/su.fft").c_str(), 06755);
  // For another user: a directory it may not write holding a file of its
  // own, a sticky and a plain shared directory each holding a file of
  // root's that anyone may write; and a file to bind-mount over another.
  if (geteuid() == 0) {
    chmod(dir.c_str(), 0755);
    fs::create_directories(dir + "/ro");
    write_file(dir + "/ro/f.fft", be(std::vector<float>(1024, 2)));
    ASSERT_EQ(chown((dir + "/ro/f.fft").c_str(), nobody, nogroup), 0);
    chmod((dir + "/ro").c_str(), 0555);
    // A directory of its own holding a file of its own it may not write.
    fs::create_directories(dir + "/own");
    write_file(dir + "/own/ro.fft", be({1, 2}));
    ASSERT_EQ(chown((dir + "/own").c_str(), nobody, nogroup), 0);
    ASSERT_EQ(chown((dir + "/own/ro.fft").c_str(), nobody, nogroup), 0);
    chmod((dir + "/own/ro.fft").c_str(), 0444);
    write_file(dir + "/own/su.fft", "setuid");
    ASSERT_EQ(chown((dir + "/own/su.fft").c_str(), nobody, nogroup), 0);
    chmod((dir + "/own/su.fft").c_str(), 06755);
    for (const char* d : {"/sticky", "/shared"}) {
      fs::create_directories(dir + d);
      chmod((dir + d).c_str(), d[2] == 't' ? 01777 : 0777);
      write_file(dir + d + "/other.fft", "root's");
      chmod((dir + d + "/other.fft").c_str(), 0666);
    }
  }
  write_file(dir + "/bindsrc.fft", "bind");
  write_file(dir + "/mnt.fft", "");
}

// Every regular file under `dir`, by relative path, with its bytes, its
// mode and owner; every symbolic link with its target.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    std::string name = fs::relative(e.path(), dir).string();
    struct stat st;
    if (e.is_symlink())
      files[name] = "link to " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file() && stat(e.path().c_str(), &st) == 0)
      files[name] = read_file(e.path().string()) + " (mode " + std::to_string(st.st_mode & 07777) + ", owner " +
                    std::to_string(st.st_uid) + ")";
  }
  return files;
}

// The bytes of a snapshot entry.
std::string bytes_of(const std::string& entry) { return entry.substr(0, entry.rfind(" (mode ")); }

// Bit for bit, except that any NaN matches any NaN.
bool same_frame(const std::string& bytes, const std::vector<float>& want) {
  auto got = values(bytes);
  return bytes.size() == 4 * want.size() && std::equal(got.begin(), got.end(), want.begin(), same);
}

// A row gives its fields in order as far as it needs them, or names them
// (.name = ..., .needs = ...) where it would otherwise hold an empty one.
struct Row {
  std::string name;  // also the test's name, its words joined by '_'
  std::string cmd;   // sh, in the fixtures' directory, programs on PATH
  std::string out;   // standard output
  int status;
  std::string written = {};            // the one file the run may create or replace
  std::vector<float> frame = {};       // what it then holds
  std::string err = {};                // standard error
  std::vector<std::string> also = {};  // other names of the written file
  std::string needs = {};              // sh: whether the row can run here
};

// GoogleTest names a failing row by this.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Rows that need root, to mount.
const std::string root = "[ \"$(id -u)\" = 0 ]";
// Runs the rest of a command line as another user, with the programs from a
// copy it can reach (the build may lie where it cannot), in ../bin.
const std::string as_nobody =
    "setpriv --reuid=65534 --regid=65534 --clear-groups env PATH=\"$PWD/../bin:$PATH\" ";
// Rows that act as that user: root, and the copy runs for it. Its output
// says so, not its status: a stand-in that starts the program in an
// emulator fails with the usage's status when that user cannot reach it.
const std::string nobody_runs = root + " && " + as_nobody + "modulus --version | grep -q '^modulus '";

// A writer for the FIFO that sends a file, and one that closes at once;
// neither outlives the row by more than 10 s, nor holds its output open.
const std::string writers =
    "feed() { timeout 10 sh -c 'cat \"$0\" > fifo' \"$1\" >/dev/null 2>&1 & }; "
    "hangup() { timeout 10 sh -c ': > fifo' >/dev/null 2>&1 & }; ";

// hold FIFO: 1.5 MiB into the FIFO, which then stays open, so that a tool
// reading it waits for more; FIFO.held appears once the FIFO has taken it
// all. A FIFO holds 64 KiB, so by then the tool has read more than two
// pieces of 512 KiB, and a converting tool has written the first. stop SIG
// CMD: runs CMD, sends it SIG once every held FIFO is that far (or CMD has
// ended), and prints how it ended (with default dispositions: a shell
// starts background jobs ignoring SIGINT and SIGQUIT; what an emulator says
// of the signal is not kept).
const std::string stoppers = R"sh(ulimit -c 0; held=;
hold() { held="$held $1"; timeout 10 sh -c 'head -c 1572864 /dev/zero && touch "$0.held"; sleep 5' "$1" > "$1" 2>/dev/null & }
stop() { sig=$1; shift; env --default-signal "$@" 2>/dev/null & pid=$!
  for f in $held; do while [ ! -e $f.held ] && kill -0 $pid 2>/dev/null; do sleep 0.01; done; done
  kill -s $sig $pid; wait $pid 2>/dev/null; echo "status $?"; rm -f *.held; }
)sh";

// frame N FILE: a frame of N values, a run of 1013 unlike ones (negative and
// positive, whole and not) repeated, so that no two pieces are alike.
// exact N FILE: one of bins (k, 0) for whole k from 0 to 250, whose average
// with itself is itself to the bit.
const std::string frames = R"sh(
frame() { perl -e '$b = pack "f>*", map { $_ * 0.37 - 150 } 0 .. 1012; print substr($b x ($ARGV[0] / 1013 + 1), 0, 4 * $ARGV[0])' "$1" > "$2"; }
exact() { perl -e '$b = pack "f>*", map { ($_, 0) } 0 .. 250; print substr($b x ($ARGV[0] / 502 + 1), 0, 4 * $ARGV[0])' "$1" > "$2"; }
)sh";
// piped N TOOL [ARG...]: runs TOOL ARG... on a frame of N values given by
// name and then read from a pipe, and says whether both outputs are the
// same 4N bytes.
const std::string piped = frames + R"sh(
piped() { n=$1; shift; frame $n in.fft
  "$@" in.fft file.fft > /dev/null && cat in.fft | "$@" /dev/stdin pipe.fft > /dev/null &&
    [ "$(wc -c < pipe.fft)" = $((n * 4)) ] && cmp -s file.fft pipe.fft && echo same; rm -f in.fft file.fft pipe.fft; }
)sh";
// two_names N TOOL: runs TOOL on a frame of N values into a new file, and
// into a file of two names, which is written in place; and says whether
// both outputs are the same 4N bytes.
const std::string two_names = frames + R"sh(
two_names() { frame $1 in.fft; : > o.fft && ln o.fft o2.fft
  $2 in.fft file.fft && $2 in.fft o.fft && [ "$(wc -c < o2.fft)" = $(($1 * 4)) ] && cmp -s file.fft o2.fft && echo same
  rm -f in.fft file.fft o.fft o2.fft; }
)sh";

// A sparse file of 2^31 values, one more than a frame may hold, removed
// after `$1`. It is refused by its size: reading its holes from disk would
// take far more than the second of processor time it is given.
const std::string huge =
    "huge() { truncate -s 8589934592 huge; (ulimit -f 1; ulimit -t 1; \"$@\" huge out.fft); s=$?; rm -f huge; "
    "return $s; }; ";

// Rows that limit the program's descriptors or memory: not where it runs in
// an emulator, or with AddressSanitizer, whose own needs fill any such limit.
#ifdef EMULATED
const std::string own_limits = "false";
#else
const std::string own_limits = "[ -z \"${TESTKIT_SANITIZED:-}\" ]";
#endif

// Rows that mount a file system of their own.
const std::string mounts = root + " && touch x y && mount --bind x y && umount y";
// A file system whose inodes are all taken, at m/, holding m/out.fft; gone
// after `$@`.
const std::string no_inodes =
    "full() { truncate -s 8M img && mkfs.ext4 -q -N 16 img && mkdir m && mount -o loop img m || return 9; "
    "cp big.fft m/out.fft; i=0; while touch m/f$i 2>/dev/null; do i=$((i+1)); done; "
    "\"$@\"; s=$?; cmp -s m/out.fft big.fft && echo kept; umount m; rm -r img m; return $s; }; ";
// A file system without unnamed files (FUSE, as NFS or vfat), from src/ at
// mnt/; gone after `$@`. A file removed while open is removed at once, not
// hidden until a later close, which FUSE would see after the run has ended.
const std::string fuse =
    "fused() { mkdir src mnt && bindfs -o hard_remove src mnt || return 9; \"$@\"; s=$?; "
    "fusermount -u mnt 2>/dev/null || umount mnt; rm -r src mnt; return $s; }; ";
// Runs `$@` with links in sticky world-writable directories followed only
// for their owners, as most systems are set.
const std::string protected_links =
    "guarded() { old=$(sysctl -n fs.protected_symlinks) && sysctl -qw fs.protected_symlinks=1 || return 9; "
    "\"$@\"; s=$?; sysctl -qw fs.protected_symlinks=$old; return $s; }; ";


// Programs run under strace, with the leak check of a sanitizer build off:
// it would trace the program itself. hold_call CALL CMD...: starts CMD with
// the first CALL of its programs held for 3 s before it is made, and
// returns once it is held, the holding program's pid in $held; what strace
// says (of a program killed while held, for one) is not kept. released:
// waits for CMD, with its status.
const std::string traced = R"sh(
traced() { ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" strace -qq "$@"; }
hold_call() { call=$1; shift; rm -f trace
  traced -f -o trace -e trace=$call -e inject=$call:delay_enter=3000000:when=1 "$@" 2>/dev/null & tracer=$!
  while ! grep -q "$call(" trace 2>/dev/null && kill -0 $tracer 2>/dev/null; do sleep 0.01; done
  held=$(awk '{ print $1; exit }' trace); }
released() { wait $tracer 2>/dev/null; s=$?; rm -f trace; return $s; }
)sh";
const std::string strace = "command -v strace";
// Rows whose program is the init of a PID namespace of its own; not in an
// emulator, which would be that init itself and ends its guest its own way.
#ifdef EMULATED
const std::string init = "false";
#else
const std::string init = root + " && " + strace + " && unshare -fp --mount-proc true";
#endif
// meanwhile CALL DIR: a run writing DIR/k.fft held at its first CALL while
// another writes DIR/other.fft; how the first ended, whether it wrote its
// whole result, and what DIR then holds.
const std::string meanwhile = traced + R"sh(
meanwhile() { hold_call $1 modulus a.fft $2/k.fft; modulus b.fft $2/other.fft; released; echo "status $?"
  modulus a.fft want.fft; cmp -s $2/k.fft want.fft && echo whole; rm want.fft; ls -A $2; }
)sh";
// Our own descriptors by other spellings (with a link to one, and our pid's
// thread's table, given through sh's exec).
const std::string up = [] {
  std::string u;
  for (int i = 0; i < 40; i++) u += "../";
  return u;
}();
const std::vector<std::string> spellings(const std::string& fd) {
  return {"/dev/fd//" + fd, "/proc//self/fd/" + fd, "/proc/self//fd/" + fd, "/proc/./self/fd/" + fd,
          "/dev/./fd/" + fd, "/proc/self/fd/./" + fd, up + "proc/self/fd/" + fd, "/proc/thread-self/fd/" + fd,
          "fdlink", "/proc/$$/task/$$/fd/" + fd};
}
std::string each_spelling(const std::string& fd, const std::string& body) {
  std::string list;
  for (const std::string& s : spellings(fd)) list += " '" + s + "'";
  return "ln -s /dev/fd//" + fd + " fdlink; for p in" + list + "; do " + body + "; done; rm fdlink";
}

std::vector<Row> rows() {
  const std::vector<float> a_magnitudes{1.5f, 2, 5, 0};
  return {
      // Wrong argument counts.
      {"modulus, no argument", "modulus", modulus_usage, 1},
      {"modulus, one argument", "modulus a.fft", modulus_usage, 1},
      {"modulus, three arguments", "modulus a.fft out.fft extra.fft", modulus_usage, 1},
      {"decibel, no argument", "decibel", decibel_usage, 1},
      {"decibel, one argument", "decibel a.fft", decibel_usage, 1},
      {"decibel, three arguments", "decibel a.fft b.fft out.fft", decibel_usage, 1},
      {"subtract, no argument", "subtract", subtract_usage, 1},
      {"subtract, two arguments", "subtract a.fft b.fft", subtract_usage, 1},
      {"subtract, four arguments", "subtract a.fft b.fft out.fft extra.fft", subtract_usage, 1},
      {"average, no argument", "average", average_usage, 1},
      {"average, one argument is no output", "average a.fft", average_usage, 1},
      {"listdump, no argument", "listdump", listdump_usage, 1},
      {"listdump, two arguments", "listdump a.fft b.fft", listdump_usage, 1},
      {"listdump, its usage names it as invoked", "cd \"$(dirname \"$(command -v listdump)\")\" && ./listdump",
       "useage: ./listdump filein.fft<mat>\n        Converts .mat to .fft, and .fft to .mat\n", 1},

      // --help and --version: options only as the sole argument.
      {"modulus --help", "modulus --help", modulus_usage + modulus_about, 0},
      {"modulus --version", "modulus --version", "modulus 1.0.0\n", 0},
      {"decibel --help", "decibel --help", decibel_usage + decibel_about, 0},
      {"decibel --version", "decibel --version", "decibel 1.0.0\n", 0},
      {"subtract --help", "subtract --help", subtract_usage + subtract_about, 0},
      {"subtract --version", "subtract --version", "subtract 1.0.0\n", 0},
      {"average --help", "average --help", average_usage + average_about, 0},
      {"average --version", "average --version", "average 1.0.0\n", 0},
      {"listdump --help", "listdump --help", listdump_usage + listdump_about, 0},
      {"listdump --version", "listdump --version", "listdump 1.0.0\n", 0},
      {.name = "listdump, --help on a full standard output", .cmd = "listdump --help >/dev/full", .out = "",
       .status = 1, .err = "Can't write standard output\n"},
      {.name = "modulus, --version on a full standard output", .cmd = "modulus --version >/dev/full", .out = "",
       .status = 1, .err = "Can't write standard output\n"},
      {"modulus, --help beside another argument is a path", "modulus --help out.fft", problems, 1},
      {"average, --version beside other arguments is a path", "average --version a.fft out.fft", problems, 1},
      {"listdump, --help with two arguments is a usage error", "listdump --help a.fft", listdump_usage, 1},
      {"listdump, a file named --help is listed as ./--help", "cp a.fft ./--help && listdump ./--help",
       " = {-1.500000, \n", 0, "--help", {-1.5f, 2, 3, -4}},
      {"listdump, -h is a path", "listdump -h", cant_list, 1},
#ifndef NO_FRAMES
      {"frames --help", "frames --help", frames_usage + frames_about, 0},
      {"frames --version", "frames --version", "frames 1.0.0\n", 0},
      {"frames, no argument", "frames", frames_usage, 1},
      {"frames, one argument", "frames half.wav", frames_usage, 1},
      {"frames, three arguments", "frames half.wav h extra", frames_usage, 1},
      {"frames, an unknown option", "frames -x half.wav h", frames_usage, 1},
      {"frames, an option without its value", "frames -a -n", frames_usage, 1},
      {"frames, options after the paths are paths", "frames -n 2 -s 2 -w rect half.wav -a", "2 frames, 8000 Hz\n", 0,
       "-a.0.fft", {1, 0}, "", {"-a.1.fft"}},
      {"frames, --help beside other arguments", "frames --help half.wav h", frames_usage, 1},

      // Bad values and inputs: a clear message, nothing written.
      {"frames, an odd size", "frames -n 4095 half.wav h", "Bad block size 4095" + frame_size, 1},
      {"frames, a zero size", "frames -n 0 half.wav h", "Bad block size 0" + frame_size, 1},
      {"frames, a zero step", "frames -s 0 half.wav h", "Bad step 0: a number of samples from 1\n", 1},
      {"frames, an unknown window", "frames -w hanning half.wav h",
       "Unknown window hanning: rect, hann, hamming, blackman, blackman-harris or flattop\n", 1},
      {"frames, channel 0", "frames -c 0 half.wav h", "Bad channel 0: channels are numbered from 1\n", 1},
      {"frames, a channel the file does not have", "frames -n 2 -c 2 half.wav h", "No channel 2 in half.wav: it has 1\n",
       1},
      {"frames, a missing recording", "frames missing.wav h",
       "Can't open input file missing.wav: No such file or directory\n", 1},
      {"frames, a directory as recording", "frames dir h", "Can't open input file dir: Is a directory\n", 1},
      {"frames, not audio", "frames a.fft h", "Can't read audio a.fft: Format not recognised.\n", 1},
      {"frames, an empty file", "frames empty.fft h", "Can't read audio empty.fft: Format not recognised.\n", 1},
      {"frames, a missing directory for the frames", "frames half.wav no/h", "Can't open output files no/h.*.fft\n", 1},
      {"frames, a prefix without a name", "frames half.wav dir/", "Can't open output files dir/.*.fft\n", 1},
      {"frames, shorter than one block", "frames -n 8 half.wav h",
       "Shorter than one block: half.wav holds 5 samples, a block 8 (-p pads it)\n", 1},
      {"frames, shorter than the default block", "frames quiet.wav h",
       "Shorter than one block: quiet.wav holds 64 samples, a block 4096 (-p pads it)\n", 1},
      {"frames, no samples to pad", "head -c 44 half.wav > none.wav; frames -p none.wav h; s=$?; rm none.wav; exit $s",
       "No samples in none.wav\n", 1},
      {"frames, a frame's name that is a directory",
       "mkdir h.1.fft && frames -n 2 -w rect half.wav h; s=$?; rmdir h.1.fft; exit $s", "Can't open output file h.1.fft\n",
       1},
      {"frames, its frames past the file size limit", "trap '' XFSZ; ulimit -f 0; frames -n 2 half.wav h",
       "Can't write output files h.*.fft\n", 1},
      {"frames, past the file size limit without a trap", "ulimit -f 0; frames -n 2 half.wav h",
       "Can't write output files h.*.fft\n", 1},

      // What it writes: blocks of two samples, 1.0 at DC.
      {.name = "frames, two frames of a short recording",
       .cmd = "frames -n 2 -s 2 -w rect half.wav h",
       .out = "2 frames, 8000 Hz\n",
       .status = 0,
       .written = "h.0.fft",
       .frame = {1, 0},
       .also = {"h.1.fft"}},
      {.name = "frames, a recording through a pipe, scaled",
       .cmd = "cat half.wav | frames -a -n 2 -s 2 -w rect - h",
       .out = "2 frames, 8000 Hz\n",
       .status = 0,
       .written = "h.0.fft",
       .frame = {0.5f, 0},
       .also = {"h.1.fft"}},
      {.name = "frames, the last part block padded",
       .cmd = "frames -p -n 4 -s 4 -w rect half.wav h && od -A n -t f4 --endian=big h.1.fft && rm h.1.fft",
       .out = "2 frames, 8000 Hz\n             0.5             0.5             0.5               0\n",
       .status = 0,
       .written = "h.0.fft",
       .frame = {2, 0, 0, 0}},

      // listdump's table.
      {"listdump -t, a frame's table", "listdump -t short.fft", "bin\tdB\n0\t0.00\n1\t6.02\n", 0},
      {"listdump -t -r, with frequencies", "listdump -t -r 8000 a.fft",
       "bin\tHz\tdB\n0\t0.00\t3.52\n1\t2000.00\t13.98\n2\t4000.00\t6.02\n", 0},
      {"listdump -t -r, the rate in one word", "listdump -t -r8000 short.fft", "bin\tHz\tdB\n0\t0.00\t0.00\n1\t4000.00\t6.02\n",
       0},
      {"listdump -t, a path whose first '.' is followed by m", "listdump -t tone.mat", "bin\tdB\n0\t0.00\n1\t13.98\n2\t17.85\n3\t20.53\n4\t6.02\n", 0},
      {"listdump -t, a rate of 0", "listdump -t -r 0 a.fft", "Bad rate 0: a positive number of Hz\n", 1},
      {"listdump -t, a rate that is no number", "listdump -t -r fast a.fft", "Bad rate fast: a positive number of Hz\n", 1},
      {"listdump -t, -r without a rate", "listdump -t -r a.fft", listdump_usage, 1},
      {"listdump -t, another option", "listdump -t -x 8000 a.fft", listdump_usage, 1},
      {"listdump -t, a missing frame", "listdump -t missing.fft", cant_list, 1},
      {"listdump -t, a directory", "listdump -t dir.fft", cant_list, 1},
      {.name = "listdump -t, a full standard output", .cmd = "listdump -t a.fft >/dev/full", .out = "", .status = 1,
       .err = "Can't write standard output\n"},
#endif

      // Inputs that are missing, or cannot be read.
      {"modulus, missing input", "modulus missing.fft out.fft", problems, 1},
      {"decibel, missing input", "decibel missing.fft out.fft", problems, 1},
      {"decibel, missing input, existing output", "decibel missing.fft b.fft", problems, 1},
      {"subtract, missing first input", "subtract missing.fft a.fft out.fft", problems, 1},
      {"subtract, missing second input", "subtract a.fft missing.fft out.fft", problems, 1},
      {"average, missing only input", "average missing.fft out.fft", problems, 1},
      {"average, missing third input", "average a.fft b.fft missing.fft out.fft", problems, 1},
      {"average, missing third of four inputs", "average short.fft short.fft missing.fft short.fft out.fft", problems,
       1},
      {"listdump, missing input", "listdump missing.fft", cant_list, 1},
      {"listdump, missing .mat: opened before its name is looked at", "listdump missing.mat", cant_list, 1},
      {"modulus, directory input", "modulus dir.fft out.fft", problems, 1},
      {"decibel, directory input", "decibel dir.fft out.fft", problems, 1},
      {"subtract, directory second input", "subtract a.fft dir.fft out.fft", problems, 1},
      {"average, directory first input", "average dir.fft a.fft out.fft", problems, 1},
      {"listdump, directory input", "listdump dir.fft", cant_list, 1},
      {"listdump, directory input without '.'", "listdump dir", cant_list, 1},

      // Inputs too short to hold a frame of two values.
      {"modulus, empty input", "modulus empty.fft out.fft", "", 0, "out.fft", {}},
      {"decibel, 1-byte input", "decibel one.fft out.fft", "", 0, "out.fft", {}},
      {"subtract, 3-byte and 1-byte inputs", "subtract three.fft one.fft out.fft", "", 0, "out.fft", {}},
      {"subtract, 3-byte input after 4 values", "subtract a.fft three.fft out.fft", not_same, 1},
      {"average, empty and 3-byte inputs", "average empty.fft three.fft out.fft", "2\n", 0, "out.fft", {}},
      {"listdump, empty input", "listdump empty.fft", "", 0},
      {"listdump, 1-byte input", "listdump one.fft", "", 0},
      {"listdump, 3-byte input", "listdump three.fft", "", 0},

      // FIFOs and pipes, read in one pass.
      {"modulus, FIFO with a writer", writers + "feed a.fft; modulus fifo out.fft", "", 0, "out.fft",
       a_magnitudes},
      {"modulus, FIFO whose writer closes at once", writers + "hangup; modulus fifo out.fft", "", 0,
       "out.fft", {}},
      {"decibel, FIFO whose writer closes at once", writers + "hangup; decibel fifo out.fft", "", 0,
       "out.fft", {}},
      {"subtract, FIFO of another length", writers + "feed short.fft; subtract a.fft fifo out.fft", not_same,
       1},
      {"average, FIFO with a writer", writers + "feed short.fft; average fifo short.fft out.fft", "2\n", 0,
       "out.fft", {1, 2}},
      {"listdump, FIFO with a writer", writers + "feed a.fft; listdump fifo", "fifo = {-1.500000, \n", 0},
      {"listdump, FIFO whose writer closes at once", writers + "hangup; listdump fifo", "", 0},
      {"modulus, /dev/stdin from a pipe", "cat a.fft | modulus /dev/stdin out.fft", "", 0, "out.fft",
       a_magnitudes},
      {"subtract, /dev/stdin twice: the second read is empty",
       "cat a.fft | subtract /dev/stdin /dev/stdin out.fft", not_same, 1},
      {"average, /dev/stdin and a file", "cat short.fft | average /dev/stdin short.fft out.fft", "2\n", 0,
       "out.fft", {1, 2}},
      {"listdump, /dev/stdin from a pipe", "cat a.fft a.fft | listdump /dev/stdin",
       "/dev/stdin = {-1.500000, \n3.000000}\n ", 0},

      // Outputs that cannot be made or written, and outputs over inputs.
      {"modulus, output in a missing directory", "modulus a.fft no/out.fft", cant_open("no/out.fft"), 1},
      {"average, output in a missing directory", "average a.fft b.fft no/out.fft",
       "2\n" + cant_open("no/out.fft"), 1},
      {"modulus, output a directory", "modulus a.fft dir.fft", cant_open("dir.fft"), 1},
      {"modulus, output on /dev/full", "modulus big.fft /dev/full", cant_write("/dev/full"), 1},
      {"decibel, output on /dev/full", "decibel a.fft /dev/full", cant_write("/dev/full"), 1},
      {"subtract, output on /dev/full", "subtract a.fft b.fft /dev/full", cant_write("/dev/full"), 1},
      {"average, output on /dev/full", "average a.fft /dev/full", "1\n" + cant_write("/dev/full"), 1},
      {"modulus, nothing to write on /dev/full", "modulus empty.fft /dev/full", "", 0},
      {"modulus, output past the file size limit is removed",
       "trap '' XFSZ; ulimit -f 1; modulus big.fft out.fft", cant_write("out.fft"), 1},
      {"decibel, output past the file size limit is removed",
       "trap '' XFSZ; ulimit -f 1; decibel big.fft out.fft", cant_write("out.fft"), 1},
      {"modulus, output over its input", "modulus a.fft a.fft", "", 0, "a.fft", a_magnitudes},
      {"subtract, output over the first input", "subtract a.fft b.fft a.fft", "", 0, "a.fft",
       {2.5f, 3, 4, 0}},
      {"average, output over an input, another missing", "average a.fft missing.fft a.fft", problems, 1},
      {"modulus, output another name of its input", "modulus two.fft two-too.fft", cant_open("two-too.fft"), 1},
      {"average, output another name of its input", "average two.fft two-too.fft", "1\n" + cant_open("two-too.fft"),
       1},
      {"subtract, output over an input of another length", "subtract a.fft short.fft short.fft", not_same,
       1},

      // Outputs that never destroy anything.
      {"modulus, 250-character name in and out under a file size limit",
       "trap '' XFSZ; ulimit -f 1; modulus " + name250 + " " + name250, cant_write(name250), 1},
      {.name = "modulus, own input in a directory it may not write, under a file size limit",
       .cmd = as_nobody + "sh -c 'ulimit -f 1; modulus ro/f.fft ro/f.fft'",
       .out = cant_open("ro/f.fft"),
       .status = 1,
       .needs = nobody_runs},
      {"modulus, failed write through a symbolic link", "trap '' XFSZ; ulimit -f 1; modulus big.fft lnk",
       cant_write("lnk"), 1},
      {.name = "modulus, failed write to a file of two names leaves it empty",
       .cmd = "trap '' XFSZ; ulimit -f 1; modulus big.fft two.fft",
       .out = cant_write("two.fft"),
       .status = 1,
       .written = "two.fft",
       .also = {"two-too.fft"}},
      {"modulus, through a symbolic link", "modulus b.fft lnk", "", 0, "tgt.fft", {1, 1, 1, 0}},
      {"modulus, through a symbolic link to its input", "modulus a.fft lin", "", 0, "a.fft", a_magnitudes},
      {.name = "modulus, a writable file of root's in a sticky directory",
       .cmd = as_nobody + "modulus a.fft sticky/other.fft && stat -c %U sticky/other.fft",
       .out = "root\n",
       .status = 0,
       .written = "sticky/other.fft",
       .frame = a_magnitudes,
       .needs = nobody_runs},
      {.name = "modulus, a writable file of root's keeps its owner",
       .cmd = as_nobody + "modulus a.fft shared/other.fft && stat -c %U shared/other.fft",
       .out = "root\n",
       .status = 0,
       .written = "shared/other.fft",
       .frame = a_magnitudes,
       .needs = nobody_runs},
      {.name = "modulus, another user's file replaced by root keeps its owner, group and mode",
       .cmd = "cp a.fft o.fft && chown 65534:65533 o.fft && chmod 640 o.fft && i=$(stat -c %i o.fft) && "
              "modulus b.fft o.fft && stat -c '%u:%g %a' o.fft && [ \"$(stat -c %i o.fft)\" != \"$i\" ] && echo new",
       .out = "65534:65533 640\nnew\n",
       .status = 0,
       .written = "o.fft",
       .frame = {1, 1, 1, 0},
       .needs = root},
      {.name = "modulus, a bind-mounted file",
       .cmd = "mount --bind bindsrc.fft mnt.fft && { modulus a.fft mnt.fft; s=$?; umount mnt.fft; exit $s; }",
       .out = "",
       .status = 0,
       .written = "bindsrc.fft",
       .frame = a_magnitudes,
       .needs = "touch x y && mount --bind x y && umount y"},
      {"modulus, setuid and setgid bits survive", "modulus a.fft su.fft && stat -c %a su.fft", "6755\n", 0,
       "su.fft", a_magnitudes},
      {.name = "modulus, setuid and setgid bits survive a writer without the right to keep them",
       .cmd = as_nobody + "modulus a.fft own/su.fft && stat -c %a own/su.fft",
       .out = "6755\n",
       .status = 0,
       .written = "own/su.fft",
       .frame = a_magnitudes,
       .needs = nobody_runs},
      {"subtract, /dev/stdin twice, a pipe of 4 MiB",
       "head -c 4194304 /dev/zero | subtract /dev/stdin /dev/stdin out.fft", not_same, 1},
      {"modulus, SIGKILL while writing", stoppers + "hold fifo; stop KILL modulus fifo out.fft", "status 137\n", 0},
      {"modulus, SIGTERM while writing over a file leaves it whole", stoppers + "hold fifo; stop TERM modulus fifo b.fft",
       "status 143\n", 0},
      {"modulus, SIGQUIT while writing", stoppers + "hold fifo; stop QUIT modulus fifo out.fft", "status 131\n", 0},
      {"modulus, SIGUSR1 while writing", stoppers + "hold fifo; stop USR1 modulus fifo out.fft", "status 138\n", 0},
      {"modulus, SIGALRM while writing", stoppers + "hold fifo; stop ALRM modulus fifo out.fft", "status 142\n", 0},
      {"decibel, SIGKILL while writing", stoppers + "hold fifo; stop KILL decibel fifo out.fft", "status 137\n", 0},
      {"subtract, SIGKILL while writing", stoppers + "hold fifo; hold fifo2; stop KILL subtract fifo fifo2 out.fft",
       "status 137\n", 0},
      {"average, SIGKILL while reading", stoppers + "hold fifo; stop KILL average fifo out.fft", "status 137\n", 0},
      {"modulus, past the file size limit without a trap", "ulimit -f 1; modulus big.fft out.fft", cant_write("out.fft"), 1},
      {"modulus, over-long input refused before anything is written", huge + "huge modulus",
       "File Too Long!! (more than 2147483647 values)\n", 1},
      {"subtract, over-long second input refused before anything is written", huge + "huge subtract a.fft",
       "File Too Long!! (more than 2147483647 values)\n", 1},
      {.name = "modulus, a file that reports size 0 gives what the same bytes through a pipe give",
       .cmd = "timeout 60 modulus /proc/kallsyms out.fft && cat /proc/kallsyms | timeout 60 modulus /dev/stdin pipe.fft && "
              "[ -s out.fft ] && cmp -s out.fft pipe.fft && echo same; rm -f out.fft pipe.fft",
       .out = "same\n",
       .status = 0,
       .needs = "[ -s /proc/kallsyms ] || [ \"$(head -c 1 /proc/kallsyms | wc -c)\" = 1 ]"},
      {.name = "modulus, a file that reports size 0, held whole for an output of two names, gives what a pipe gives",
       .cmd = ": > o.fft && ln o.fft o2.fft && timeout 60 modulus /proc/kallsyms o.fft && "
              "cat /proc/kallsyms | timeout 60 modulus /dev/stdin pipe.fft && [ -s o2.fft ] && cmp -s o2.fft pipe.fft && "
              "echo same; rm -f o.fft o2.fft pipe.fft",
       .out = "same\n",
       .status = 0,
       .needs = "[ -s /proc/kallsyms ] || [ \"$(head -c 1 /proc/kallsyms | wc -c)\" = 1 ]"},
      {"modulus, empty output path", "modulus a.fft ''", cant_open(""), 1},

      // Outputs at resource limits, on devices, through standard output,
      // with ACLs: never destroyed, never misdirected.
      {.name = "modulus, no descriptor left for a new file: refused, not written in place",
       .cmd = "ulimit -n 5; modulus big.fft b.fft",
       .out = cant_open("b.fft"),
       .status = 1,
       .needs = own_limits},
      {.name = "average, more inputs than descriptors: each read and closed in turn",
       .cmd = "ulimit -n 64; average $(yes short.fft | head -n 70) out.fft",
       .out = "70\n",
       .status = 0,
       .written = "out.fft",
       .frame = {1, 2},
       .needs = own_limits},
      {.name = "modulus, no inode left for a new file: refused, not written in place",
       .cmd = no_inodes + "full modulus a.fft m/out.fft",
       .out = cant_open("m/out.fft") + "kept\n",
       .status = 1,
       .needs = mounts + " && command -v mkfs.ext4"},
      {.name = "modulus, memory short at any point: its message, nothing left",
       .cmd = "for v in $(seq 6000 1000 40000); do (ulimit -v $v; exec modulus big.fft out.fft) >o 2>&1; s=$?; "
              "case $s:$(cat o) in 0:|1:'Out Of Memory!!'|127:*'error while loading shared libraries'*) ;; "
              "*) echo \"$v: $s $(cat o)\";; esac; rm -f o out.fft; done",
       .out = "",
       .status = 0,
       .needs = own_limits},
      {.name = "modulus, memory short at any point, a frame of 16 MiB: its message or the whole result, nothing left",
       .cmd = "head -c 16777228 /dev/urandom > m16.fft && modulus m16.fft want.fft || exit 9; "
              "for v in $(seq 6000 2000 60000); do (ulimit -v $v; exec modulus m16.fft out.fft) >o 2>&1; s=$?; "
              "case $s:$(cat o) in 0:) cmp -s out.fft want.fft || echo \"$v: wrong\";; "
              "1:'Out Of Memory!!') [ -e out.fft ] && echo \"$v: left\";; "
              "127:*'error while loading shared libraries'*) ;; *) echo \"$v: $s $(cat o)\";; esac; "
              "rm -f o out.fft; done; rm m16.fft want.fft",
       .out = "",
       .status = 0,
       .needs = own_limits},
      {"modulus, a frame of 16 MiB past the file size limit: the failed writes of either core are reported",
       "head -c 16777228 /dev/zero > m16.fft; trap '' XFSZ; ulimit -f 2048; modulus m16.fft out.fft; s=$?; "
       "rm m16.fft; exit $s",
       cant_write("out.fft"), 1},
      {.name = "modulus, a FIFO as input and output", .cmd = writers + "feed a.fft; timeout 10 modulus fifo fifo",
       .out = cant_open("fifo"), .status = 1},
      {.name = "modulus, a device as input and output",
       .cmd = "truncate -s 64K img && L=$(losetup -f --show img) || exit 9; head -c 64 a.fft > $L; "
              "before=$(md5sum < $L); modulus $L $L | sed \"s|$L|DEV|\"; after=$(md5sum < $L); "
              "losetup -d $L; rm img; [ \"$before\" = \"$after\" ] && echo unchanged",
       .out = cant_open("DEV") + "unchanged\n",
       .status = 0,
       .needs = root + " && truncate -s 64K t && L=$(losetup -f --show t) && losetup -d $L"},
      {.name = "modulus, standard output closed: no input takes its place",
       .cmd = "modulus a.fft /dev/stdout >&-",
       .out = "",
       .status = 1,
       .err = cant_open("/dev/stdout")},
      {.name = "modulus, standard output appending to a file",
       .cmd = "cp b.fft out.fft && modulus a.fft /dev/stdout >> out.fft",
       .out = "",
       .status = 0,
       .written = "out.fft",
       .frame = {1, -1, 0, 1, 1.5f, 2, 5, 0}},
      {.name = "modulus, a descriptor appending to a file", .cmd = "cp b.fft out.fft && modulus a.fft /dev/fd/3 3>>out.fft",
       .out = "", .status = 0, .written = "out.fft", .frame = {1, -1, 0, 1, 1.5f, 2, 5, 0}},
      {.name = "modulus, a descriptor that is not open", .cmd = "modulus a.fft /proc/self/fd/7",
       .out = cant_open("/proc/self/fd/7"), .status = 1},
      {.name = "modulus, standard output read-only", .cmd = "modulus a.fft /dev/stdout 1<b.fft", .out = "",
       .status = 1, .err = cant_open("/dev/stdout")},
      {.name = "modulus, messages keep out of a frame on standard output",
       .cmd = "{ modulus missing.fft /dev/stdout; echo \"status $?\" >&2; } | wc -c",
       .out = "0\n",
       .status = 0,
       .err = problems + "status 1\n"},
      {.name = "average, its count keeps out of a frame on standard output",
       .cmd = "average short.fft short.fft /dev/stdout > out.fft",
       .out = "",
       .status = 0,
       .written = "out.fft",
       .frame = {1, 2},
       .err = "2\n"},
      {.name = "modulus, another user's link in a sticky directory is not followed",
       .cmd = protected_links + "body() { " + as_nobody + "ln -s ../tgt.fft sticky/o.fft && modulus a.fft sticky/o.fft; "
              "s=$?; rm sticky/o.fft; return $s; }; guarded body",
       .out = cant_open("sticky/o.fft"),
       .status = 1,
       .needs = nobody_runs + " && sysctl -qw fs.protected_symlinks=$(sysctl -n fs.protected_symlinks)"},
      {.name = "modulus, ACL entries and extended attributes carried, none gained",
       .cmd = "chmod 644 b.fft && setfacl -m u:daemon:rw b.fft && setfattr -n user.note -v keep b.fft && "
              "modulus a.fft b.fft && getfacl -cp b.fft && getfattr -d b.fft && stat -c %a b.fft",
       .out = "user::rw-\nuser:daemon:rw-\ngroup::r--\nmask::rw-\nother::r--\n\n# file: b.fft\nuser.note=\"keep\"\n\n664\n",
       .status = 0,
       .written = "b.fft",
       .frame = a_magnitudes,
       .needs = "command -v setfacl && command -v setfattr && touch t && setfacl -m u:daemon:r t && setfattr -n user.t t"},
      {.name = "modulus, no ACL taken from the directory by a file that had none",
       .cmd = "mkdir d && cp b.fft d/x.fft && chmod 600 d/x.fft && setfacl -d -m u:daemon:rwx d && "
              "modulus a.fft d/x.fft && stat -c %a d/x.fft && getfacl -cp d/x.fft; rm -r d",
       .out = "600\nuser::rw-\ngroup::---\nother::---\n\n",
       .status = 0,
       .needs = "command -v setfacl && mkdir d && setfacl -d -m u:daemon:rwx d"},
      {.name = "modulus, a file of its own it may not write",
       .cmd = as_nobody + "modulus a.fft own/ro.fft",
       .out = cant_open("own/ro.fft"),
       .status = 1,
       .needs = nobody_runs},
      {.name = "modulus, where there are no unnamed files a killed run's file is removed by the next",
       .cmd = stoppers + fuse +
              "body() { hold fifo; stop KILL modulus fifo mnt/out.fft; ls -A src | wc -l; "
              "modulus a.fft mnt/out.fft; ls -A src; }; fused body",
       .out = "status 137\n1\nout.fft\n",
       .status = 0,
       .needs = mounts + " && command -v bindfs && [ -c /dev/fuse ]"},
      {.name = "modulus, where there are no unnamed files SIGTERM leaves nothing",
       .cmd = stoppers + fuse + "body() { hold fifo; stop TERM modulus fifo mnt/out.fft; ls -A src; }; fused body",
       .out = "status 143\n",
       .status = 0,
       .needs = mounts + " && command -v bindfs && [ -c /dev/fuse ]"},

      // Outputs under runs at the same time, with system calls held at the
      // steps between which another run could interfere, and signals to
      // the init of a PID namespace, which ignores their default actions.
      {.name = "modulus, the init of a PID namespace, SIGTERM while writing in place: emptied, status 143",
       .cmd = traced + "hold_call ftruncate unshare -fp --mount-proc modulus a.fft two.fft; kill -s TERM $held; "
              "released; echo \"status $?\"",
       .out = "status 143\n",
       .status = 0,
       .written = "two.fft",
       .also = {"two-too.fft"},
       .needs = init},
      {.name = "modulus, the init of a PID namespace, SIGHUP while making a dangling link's target: removed, status 129",
       .cmd = traced + "ln -s made.fft dl; hold_call ftruncate unshare -fp --mount-proc modulus a.fft dl; "
              "kill -s HUP $held; released; echo \"status $?\"; ls made.fft 2>/dev/null; rm dl",
       .out = "status 129\n",
       .status = 0,
       .needs = init},
      {.name = "modulus, a failed close of an output written in place leaves it empty",
       .cmd = traced + "traced -o /dev/null -P two.fft -e trace=close -e inject=close:error=EIO modulus a.fft two.fft "
              "2>/dev/null",
       .out = cant_write("two.fft"),
       .status = 1,
       .written = "two.fft",
       .also = {"two-too.fft"},
       .needs = strace},
      {.name = "modulus, SIGKILL between naming its unnamed file and the rename: the next run removes what it left",
       .cmd = traced + "mkdir d; hold_call renameat modulus a.fft d/k.fft; kill -s KILL $held; released; "
              "echo \"status $?\"; ls -A d | grep -c '^\\.frame-'; modulus b.fft d/other.fft; ls -A d; rm -r d",
       .out = "status 137\n1\nother.fft\n",
       .status = 0,
       .needs = strace},
      {.name = "modulus, a run held between naming its unnamed file and the rename keeps it from another's clean-up",
       .cmd = meanwhile + "mkdir d; meanwhile renameat d; rm -r d",
       .out = "status 0\nwhole\nk.fft\nother.fft\n",
       .status = 0,
       .needs = strace},
      {.name = "modulus, where there are no unnamed files a run held before its lock keeps its file from another's clean-up",
       .cmd = meanwhile + fuse + "fused meanwhile flock mnt",
       .out = "status 0\nwhole\nk.fft\nother.fft\n",
       .status = 0,
       .needs = strace + " && " + mounts + " && command -v bindfs && [ -c /dev/fuse ]"},
      {.name = "modulus, where there are no unnamed files a run held before its rename keeps its file from another's clean-up",
       .cmd = meanwhile + fuse + "fused meanwhile renameat mnt",
       .out = "status 0\nwhole\nk.fft\nother.fft\n",
       .status = 0,
       .needs = strace + " && " + mounts + " && command -v bindfs && [ -c /dev/fuse ]"},
      {.name = "modulus, where there are no unnamed files six loops of runs at once never take each other's files",
       .cmd = fuse + "body() { for l in 1 2 3 4 5 6; do (for i in $(seq 100); do modulus a.fft mnt/o$l.fft >/dev/null || "
              "echo \"loop $l, run $i: status $?\"; done) & done; wait; ls -A src | grep -v '^o[1-6]\\.fft$' || :; }; fused body",
       .out = "",
       .status = 0,
       .needs = mounts + " && command -v bindfs && [ -c /dev/fuse ]"},
      {.name = "modulus, an output named as the suite names its temporaries: refused, untouched",
       .cmd = "cp b.fft .frame-abcd1234 && modulus a.fft .frame-abcd1234; s=$?; cmp -s b.fft .frame-abcd1234 && echo kept; "
              "rm .frame-abcd1234; exit $s",
       .out = cant_open(".frame-abcd1234") + "kept\n",
       .status = 1},
      {.name = "average, its count keeps out of a frame on a descriptor that goes where standard output goes",
       .cmd = "average short.fft short.fft /dev/fd/3 > out.fft 3>&1",
       .out = "",
       .status = 0,
       .written = "out.fft",
       .frame = {1, 2},
       .err = "2\n"},
      {.name = "modulus, our own standard output by other spellings: appended to",
       .cmd = "printf 'LOG LINE\\n' > want; modulus a.fft x.fft; cat x.fft >> want; rm x.fft; " +
              each_spelling("1", "printf 'LOG LINE\\n' > log; sh -c \"exec modulus a.fft $p\" >> log; "
                                 "cmp -s log want || echo \"$p: not appended\"") +
              "; rm log want",
       .out = "",
       .status = 0},
      {.name = "modulus, our own standard output through another mount of /proc: appended to",
       .cmd = "printf 'LOG LINE\\n' > want; modulus a.fft x.fft; cat x.fft >> want; mkdir p2 && mount -t proc proc p2 || "
              "exit 9; printf 'LOG LINE\\n' > log; modulus a.fft p2/self/fd/1 >> log; s=$?; umount p2; rmdir p2; "
              "cmp -s log want && echo appended; rm log want x.fft; exit $s",
       .out = "appended\n",
       .status = 0,
       .needs = root + " && mkdir p && mount -t proc proc p && umount p"},
      {.name = "modulus, another user's link to our descriptor in a sticky directory is not followed",
       .cmd = protected_links + "body() { " + as_nobody + "ln -s /dev/fd/1 sticky/o.fft && modulus a.fft sticky/o.fft; "
              "s=$?; rm sticky/o.fft; return $s; }; guarded body",
       .out = cant_open("sticky/o.fft"),
       .status = 1,
       .needs = nobody_runs + " && sysctl -qw fs.protected_symlinks=$(sysctl -n fs.protected_symlinks)"},
      {.name = "modulus, a read-only descriptor of ours by other spellings: refused",
       .cmd = each_spelling("3", "sh -c \"exec modulus a.fft $p\" 3< b.fft | sed 's|/proc/[0-9]*/task/[0-9]*/|/proc/PID/task/PID/|'"),
       .out = [] {
         std::string out;
         for (std::string s : spellings("3")) out += cant_open(s.starts_with("/proc/$$") ? "/proc/PID/task/PID/fd/3" : s);
         return out;
       }(),
       .status = 0},

      // Large frames: pipes of more than one piece, outputs written in place
      // from frames converted in two halves and read in two halves, and
      // more inputs than are read at once; each the same as the plain way.
      {"modulus, a pipe of two pieces gives what the file gives", piped + "piped 262144 modulus", "same\n", 0},
      {"modulus, a pipe of two pieces and 3 values gives what the file gives", piped + "piped 262147 modulus",
       "same\n", 0},
      {"average, a pipe of two pieces gives what the file gives", piped + "piped 262144 average", "same\n", 0},
      {"average, a pipe of two pieces and 3 values gives what the file gives", piped + "piped 262147 average",
       "same\n", 0},
      {"subtract, a pipe of two pieces and 3 values beside a file, either side, gives what two files give",
       frames + "frame 262147 left.fft; exact 262147 right.fft; subtract left.fft right.fft file.fft && "
                "cat right.fft | subtract left.fft /dev/stdin pipe.fft && cat left.fft | subtract /dev/stdin right.fft "
                "pipe2.fft && cmp file.fft pipe.fft && cmp file.fft pipe2.fft && echo same; "
                "rm -f left.fft right.fft file.fft pipe.fft pipe2.fft",
       "same\n", 0},
      {"modulus, an output of two names from 2^20 + 3 values", two_names + "two_names 1048579 modulus", "same\n", 0},
      {"modulus, an output of two names from 4 Mi + 3 values", two_names + "two_names 4194307 modulus", "same\n", 0},
      {"average, 17 inputs of two pieces and 3 values, one a pipe: each the same, so is the result",
       frames + "exact 262147 in.fft; cat in.fft | average /dev/stdin $(for i in $(seq 16); do echo in.fft; done) out.fft "
                "&& cmp in.fft out.fft && echo same; rm -f in.fft out.fft",
       "17\nsame\n", 0},

      // Inputs of different lengths.
      {"subtract, shorter second input", "subtract a.fft short.fft out.fft", not_same, 1},
      {"subtract, shorter first input", "subtract short.fft a.fft out.fft", not_same, 1},
      {"average, longer third input", "average short.fft short.fft a.fft out.fft", not_same, 1},
      {"subtract, 2 values and 3", "subtract short.fft odd.fft out.fft", not_same, 1},
      {"subtract, 3 values and 2", "subtract odd.fft short.fft out.fft", not_same, 1},
      {"subtract, 3 values and 2, output over the second", "subtract odd.fft short.fft short.fft", not_same, 1},
      {"average, 2 values and 3", "average short.fft odd.fft out.fft", not_same, 1},
      {"average, 2 values and 1", "average short.fft lone.fft out.fft", not_same, 1},
      {"average, 2 values with trailing bytes, then 3, output over the first",
       "average short.fft ragged.fft odd.fft short.fft", not_same, 1},

      // Paths listdump opens and skips: a lower-case m after the first '.'.
      {"listdump, .mat skipped", "listdump tone.mat", "", 0},
      {"listdump, .mag.fft skipped", "listdump tone.mag.fft", "", 0},
      {"listdump, a directory's .m2 skips the files in it", "listdump run.m2/tone.fft", "", 0},

      // Paths without '.', and paths of 600 characters.
      {"listdump, path without '.'", "listdump nodot", "nodot = {3.000000, \n", 0},
      {"listdump, missing path without '.'", "listdump nothing", cant_list, 1},
      {"modulus, paths without '.'", "modulus nodot out", "", 0, "out", {3, 4, 5, 0}},
      {"listdump, 600-character path", "listdump " + deep + "/in.fft", deep + "/in = {-1.500000, \n", 0},
      {"modulus, 600-character paths", "modulus " + deep + "/in.fft " + deep + "/out.fft", "", 0,
       deep + "/out.fft", a_magnitudes},
      {"modulus, input of a 600-character name", "modulus " + long_name + " out.fft", problems, 1},
      {"modulus, output of a 600-character name", "modulus a.fft " + long_name, cant_open(long_name), 1},
      {"listdump, 600-character name", "listdump " + long_name, cant_list, 1},

      // NaN, infinities and subnormal values are values like any other.
      {"modulus, NaN, infinities and subnormals", "modulus special.fft out.fft", "", 0, "out.fft",
       {NAN, tiny, inf, 0, 0, 0, 5, 0}},
      {"decibel, NaN, infinities and subnormals", "decibel special.fft out.fft", "", 0, "out.fft",
       {NAN, -897.0693359375f, inf, 0, -inf, 0, 13.97939968109130859375f, 0}},
      {"subtract, NaN, infinities and subnormals less themselves",
       "subtract special.fft special.fft out.fft", "", 0, "out.fft", {NAN, 0, NAN, 0, 0, 0, 0, 0}},
      {"average, NaN, infinities and subnormals", "average special.fft out.fft", "1\n", 0, "out.fft",
       {NAN, -tiny, -inf, -inf, 0, -0.0f, 3, 4}},
      {"listdump, NaN and infinity", "listdump special.fft", "special = {nan, \n-inf}\n ", 0},

      // Standard output that cannot be written.
      {.name = "listdump, full standard output", .cmd = "listdump a.fft >/dev/full", .out = "", .status = 1,
       .err = "Can't write standard output\n"},
      {.name = "listdump, closed standard output", .cmd = "listdump a.fft >&-", .out = "", .status = 1,
       .err = "Can't write standard output\n"},
      {.name = "average, full standard output", .cmd = "average a.fft out.fft >/dev/full", .out = "", .status = 1,
       .err = "Can't write standard output\n"},

#ifndef NO_VIEWER
      // The viewer: usage, inputs it cannot open, displays it cannot reach.
      {"dbplot, no argument", "dbplot", dbplot_usage, 1},
      {"dbplot, an unknown option", "dbplot -a -q a.fft", "unknown option -q\n" + dbplot_usage, 1},
      {"dbplot, missing input", "dbplot missing.fft", "Can't open input file missing.fft\n", 1},
      {"dbplot, directory input", "dbplot -a dir.fft", "Can't open input file dir.fft\n", 1},
      {"dbplot, 600-character name", "dbplot " + long_name, "Can't open input file " + long_name + "\n", 1},
      {"dbplot, no display", "env -u DISPLAY dbplot a.fft", "Can't open display (DISPLAY is not set)\n", 1},
      {"dbplot, a display that is not there",
       "{ DISPLAY=$PWD/nodot dbplot nodot; echo \"status $?\"; } | sed \"s|$PWD/||\"",
       "Can't open display nodot\nstatus 1\n", 0},
#endif
  };
}

// A row's name as a test's: its words joined by '_'.
std::string test_name(const ::testing::TestParamInfo<Row>& info) {
  std::string name;
  for (char c : info.param.name) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

class BadInput : public TempDir, public ::testing::WithParamInterface<Row> {};

TEST_P(BadInput, Row) {
  const Row& row = GetParam();
  ASSERT_EQ((deep + "/in.fft").size(), 600u);
  // Another user reaches the row's directory, and a copy of the program.
  if (geteuid() == 0) chmod(dir_.c_str(), 0755);
  if (geteuid() == 0 && (row.cmd + row.needs).find(as_nobody) != std::string::npos) {
    fs::create_directory(p("bin"));
    fs::copy_file(bin_dir() + "/modulus", p("bin/modulus"));
  }
  std::string dir = p("row");
  fs::create_directory(dir);
  if (!row.needs.empty() && sh("cd " + dir + " && " + row.needs).status != 0)
    GTEST_SKIP() << "needs " << row.needs;
  fs::remove_all(dir);
  fs::create_directory(dir);
  make_fixtures(dir);
  auto before = snapshot(dir);

  auto r = sh("cd " + dir + " && " + row.cmd);
  EXPECT_EQ(r.out, row.out);
  EXPECT_EQ(r.err, row.err);
  EXPECT_EQ(r.status, row.status);

  auto after = snapshot(dir);
  auto written = [&](const std::string& path) {
    return path == row.written || std::count(row.also.begin(), row.also.end(), path);
  };
  for (auto& [path, entry] : before) {
    if (written(path)) continue;
    EXPECT_EQ(after.count(path) ? after[path] : "(removed)", entry) << path;
  }
  for (auto& [path, entry] : after)
    if (!before.count(path) && !written(path)) ADD_FAILURE() << "left behind: " << path;
  if (!row.written.empty()) {
    for (const std::string& path : row.also) EXPECT_EQ(after[path], after[row.written]) << path;
    EXPECT_TRUE(after.count(row.written) && same_frame(bytes_of(after[row.written]), row.frame)) << row.written;
  }
  if (geteuid() == 0) chmod((dir + "/ro").c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(rows()), test_name);

}  // namespace
