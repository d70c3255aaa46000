// A library that the fault tests preload into the program (LD_PRELOAD), so that a part of the
// system the program relies on fails where the test says: libedit's el_init or history_init
// returns nothing, one write to standard output fails, or one read of standard input. Each fault is
// asked for in the program's environment; without one, every call goes on to the real function.
//
//   FAULT_EL_INIT=fail             el_init returns NULL at once, the terminal untouched
//   FAULT_EL_INIT=fail_in_own_mode el_init returns NULL after it took the terminal out of its
//                                  own line (no canonical input, no echo), as a libedit that set
//                                  its mode up and then failed would leave it
//   FAULT_HISTORY_INIT=fail        history_init returns NULL
//   FAULT_WRITE_NUMBER=N           the Nth write to standard output that begins with the bytes
//   FAULT_WRITE_STARTING=BYTES     of FAULT_WRITE_STARTING (any write, when that is unset) fails,
//   FAULT_WRITE_ERRNO=E            with errno E (EIO unless set), and writes nothing; the writes
//                                  after it are written.
//   FAULT_READ_NUMBER=N            the Nth read of standard input fails with errno E (EIO unless
//   FAULT_READ_ERRNO=E             set), or with E 0 answers no bytes, as at the end of the input
//
// Only the program's own calls of write and read are seen: the C library's stdio writes by a
// call of its own, which no preloaded library replaces.
#include <dlfcn.h>
#include <histedit.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using WriteFunction = ssize_t(int, const void*, size_t);
using EditLineInit = EditLine*(const char*, FILE*, FILE*, FILE*);
using HistoryInit = History*();

// The failing write, as the environment asks for it when the program starts. It is read then,
// once, because a write may come from a signal handler, where neither getenv nor dlsym may be
// called.
struct WriteFault {
  WriteFunction* real_write = nullptr;
  long number = 0;  // of the write that fails, counted from 1; 0 for none
  const char* starting = "";
  std::size_t starting_size = 0;
  int error = EIO;
  long seen = 0;  // the writes that began with `starting` so far
};

WriteFault write_fault;

using ReadFunction = ssize_t(int, void*, size_t);

// The failing read, read from the environment once, as the failing write is.
struct ReadFault {
  ReadFunction* real_read = nullptr;
  long number = 0;  // of the read that fails, counted from 1; 0 for none
  int error = EIO;
  long seen = 0;
};

ReadFault read_fault;

long number_in_environment(const char* name, long otherwise) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0' ? otherwise : std::strtol(value, nullptr, 10);
}

bool asked_for(const char* name, const char* fault) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, fault) == 0;
}

template <class Function>
Function* next_definition(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

[[gnu::constructor]] void read_write_fault() {
  write_fault.real_write = next_definition<WriteFunction>("write");
  write_fault.number = number_in_environment("FAULT_WRITE_NUMBER", 0);
  const char* starting = std::getenv("FAULT_WRITE_STARTING");
  if (starting != nullptr) {
    write_fault.starting = starting;
    write_fault.starting_size = std::strlen(starting);
  }
  write_fault.error = static_cast<int>(number_in_environment("FAULT_WRITE_ERRNO", EIO));
}

[[gnu::constructor]] void read_read_fault() {
  read_fault.real_read = next_definition<ReadFunction>("read");
  read_fault.number = number_in_environment("FAULT_READ_NUMBER", 0);
  read_fault.error = static_cast<int>(number_in_environment("FAULT_READ_ERRNO", EIO));
}

bool write_fails(int descriptor, const void* bytes, size_t size) {
  WriteFault& fault = write_fault;
  if (fault.number == 0 || descriptor != STDOUT_FILENO || size < fault.starting_size ||
      std::memcmp(bytes, fault.starting, fault.starting_size) != 0) {
    return false;
  }
  return ++fault.seen == fault.number;
}

// What a line editor's own mode does to the terminal: it takes the keys one at a time and
// echoes them itself.
void leave_in_own_mode(FILE* input) {
  termios settings;
  if (tcgetattr(fileno(input), &settings) == 0) {
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tcsetattr(fileno(input), TCSADRAIN, &settings);
  }
}

}  // namespace

extern "C" ssize_t write(int descriptor, const void* bytes, size_t size) {
  if (write_fails(descriptor, bytes, size)) {
    errno = write_fault.error;
    return -1;
  }
  return write_fault.real_write(descriptor, bytes, size);
}

extern "C" ssize_t read(int descriptor, void* bytes, size_t size) {
  if (descriptor == STDIN_FILENO && read_fault.number != 0 &&
      ++read_fault.seen == read_fault.number) {
    if (read_fault.error == 0) {
      return 0;
    }
    errno = read_fault.error;
    return -1;
  }
  return read_fault.real_read(descriptor, bytes, size);
}

extern "C" EditLine* el_init(const char* program, FILE* input, FILE* output, FILE* error) {
  if (asked_for("FAULT_EL_INIT", "fail")) {
    return nullptr;
  }
  if (asked_for("FAULT_EL_INIT", "fail_in_own_mode")) {
    leave_in_own_mode(input);
    return nullptr;
  }
  return next_definition<EditLineInit>("el_init")(program, input, output, error);
}

extern "C" History* history_init() {
  if (asked_for("FAULT_HISTORY_INIT", "fail")) {
    return nullptr;
  }
  return next_definition<HistoryInit>("history_init")();
}
