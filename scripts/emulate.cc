// A native stand-in for one cross-built program: it becomes qemu-user
// running PROGRAM with the same arguments and the same argv[0] (listdump
// prints it), in the same process, so status and signals reach the caller
// as they would from the program itself. scripts/bigendian builds one per
// program with PROGRAM, QEMU and SYSROOT defined; a script could not
// stand in, since the kernel gives a script its own path as argv[0].
#include <unistd.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  const char* fixed[] = {QEMU, "-L", SYSROOT, "-0", argc > 0 ? argv[0] : PROGRAM, PROGRAM};
  std::vector<char*> args;
  for (const char* a : fixed) args.push_back(const_cast<char*>(a));
  for (int i = 1; i < argc; i++) args.push_back(argv[i]);
  args.push_back(nullptr);
  execv(QEMU, args.data());
  std::perror(QEMU);
  return 127;
}
