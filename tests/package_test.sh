#!/bin/sh
# Builds the Debian package and runs the programs unpacked from it: it holds
# the programs and their manual pages and nothing else, declares the
# libraries they link, and each batch program works from where it lands.
set -eu
build=$1
version=$2
shift 2  # the rest: the programs
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$build" && cpack -G DEB -B "$tmp/out") >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; exit 1; }
deb=$tmp/out/spectrum-frames_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "no $deb, but:"; ls "$tmp/out"; exit 1; }

want=$(for p in "$@"; do echo "./usr/bin/$p"; echo "./usr/share/man/man1/$p.1.gz"; done | sort)
got=$(dpkg-deb -c "$deb" | awk '!/\/$/ { print $6 }' | sort)
[ "$got" = "$want" ] || { printf 'the package holds\n%s\nnot\n%s\n' "$got" "$want"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
needs() { case " $depends," in *" $1 "* | *" $1,"*) ;; *) echo "Depends names no $1: $depends"; exit 1 ;; esac; }
needs libc6
case " $* " in *" dbplot "*) needs libx11-6; needs libglx0 ;; esac
case " $* " in *" frames "*) needs libsndfile1; needs libfftw3-double3 ;; esac

dpkg-deb -x "$deb" "$tmp/root"
bin=$tmp/root/usr/bin
cd "$tmp"
printf '\277\300\000\000\100\000\000\000\100\100\000\000\300\200\000\000' > a.fft  # (-1.5, 2, 3, -4)
printf '\077\200\000\000\277\200\000\000\000\000\000\000\077\200\000\000' > b.fft  # (1, -1, 0, 1)
# check PROGRAM WANT ARGS...: runs the unpacked program, which prints WANT
# (for a writing tool, followed by what it writes to out.fft).
check() {
  tool=$1 want=$2
  shift 2
  got=$("$bin/$tool" "$@"; [ ! -f out.fft ] || od -A n -t x4 --endian=big out.fft | tr -d '\n')
  rm -f out.fft
  [ "$got" = "$want" ] || { printf '%s from the package gave\n%s\nnot\n%s\n' "$tool" "$got" "$want"; exit 1; }
  [ "$("$bin/$tool" --version)" = "$tool $version" ] || { echo "$tool --version: $("$bin/$tool" --version)"; exit 1; }
}
check modulus ' 3fc00000 40000000 40a00000 00000000' a.fft out.fft
check decibel ' 40616595 40c0a8c1 415fab9f 00000000' a.fft out.fft
check subtract ' 40200000 40400000 40800000 00000000' a.fft b.fft out.fft
check average '2
 be800000 3f000000 40199999 3fe66667' a.fft b.fft out.fft
check listdump 'a = {-1.500000, ' a.fft
# frames: a WAV of two samples of 0.5 at 8000 Hz gives the frame (1, 0).
case " $* " in
  *" frames "*)
    printf 'RIFF(\000\000\000WAVEfmt \020\000\000\000\001\000\001\000\100\037\000\000\200\076\000\000\002\000\020\000data\004\000\000\000\000\100\000\100' > in.wav
    got=$("$bin/frames" -n 2 -w rect in.wav p; od -A n -t x4 --endian=big p.0.fft | tr -d '\n')
    [ "$got" = '1 frames, 8000 Hz
 3f800000 00000000' ] || { printf 'frames from the package gave\n%s\n' "$got"; exit 1; }
    [ "$("$bin/frames" --version)" = "frames $version" ] || { echo "frames --version: $("$bin/frames" --version)"; exit 1; } ;;
esac
# The viewer needs a display; without one its usage text shows that the
# libraries it links are found.
case " $* " in
  *" dbplot "*)
    s=0
    "$bin/dbplot" >/dev/null || s=$?
    [ $s = 1 ] || { echo "dbplot from the package ended with status $s"; exit 1; } ;;
esac
