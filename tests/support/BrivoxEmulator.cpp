#include "support/BrivoxEmulator.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <map>
#include <stdexcept>

#include "support/ChipFacts.h"

namespace {

// Ends the emulator's thread from deep inside a transfer: stop asked, or the line hung up.
struct Ended {};

constexpr auto kTestWait = std::chrono::seconds(2);

long long NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Paced, the emulator spins instead of sleeping: a sleeping thread wakes late, and its lateness
// would be counted as the program's.
void SpinUntilNs(long long when) {
  while (NowNs() < when) {
  }
}

void Fail(const char* what) {
  throw std::runtime_error(std::string("BrivoxEmulator: ") + what);
}

// The lines whose driver refuses to set or to give the settings, by device number, with the error
// it gives.
std::mutex refusingMutex;
std::map<dev_t, int> refusing, refusingQuery;
std::atomic<bool> anyRefusing{false};

int RefusalOf(int fd, const std::map<dev_t, int>& refusals) {
  if (!anyRefusing.load()) return 0;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
  std::lock_guard lock(refusingMutex);
  auto it = refusals.find(st.st_rdev);
  return it == refusals.end() ? 0 : it->second;
}

}  // namespace

// Stand in for the C library's: a refusing line's driver says no, every other call goes through.
extern "C" int tcsetattr(int fd, int actions, const struct termios* settings) noexcept {
  using Real = int (*)(int, int, const struct termios*);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "tcsetattr"));
  if (int error = RefusalOf(fd, refusing)) {
    errno = error;
    return -1;
  }
  return real(fd, actions, settings);
}
extern "C" int tcgetattr(int fd, struct termios* settings) noexcept {
  using Real = int (*)(int, struct termios*);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "tcgetattr"));
  if (int error = RefusalOf(fd, refusingQuery)) {
    errno = error;
    return -1;
  }
  return real(fd, settings);
}

BrivoxEmulator::BrivoxEmulator(BrivoxBehaviour behaviour) : behaviour_(behaviour), memory_(LargestChipSize()) {
  for (size_t a = 0; a < memory_.size(); ++a) memory_[a] = Pattern(a);
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) Fail("no pseudo-terminal");
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) Fail("no slave name");
  path_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (slave_ < 0) Fail("slave does not open");
  // The line starts with settings unlike the link's, so that a setting the program forgets shows:
  // CR/LF translations corrupt the data, the speed, flow control and hang-up are visible.
  termios t;
  tcgetattr(slave_, &t);
  cfmakeraw(&t);
  t.c_iflag |= ICRNL;
  t.c_oflag |= OPOST | ONLCR;
  t.c_cflag |= HUPCL | CRTSCTS | CSTOPB;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 5;
  tcsetattr(slave_, TCSANOW, &t);
  RefuseSettings(behaviour_);
  // Stopped from this side, the line holds back what the program writes; the program's settings
  // do not start it again.
  if ((behaviour_.HoldOutput || behaviour_.UnplugDuringCommand) && tcflow(slave_, TCOOFF) != 0)
    Fail("the line does not stop");
  if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) Fail("no pipe");
  null_ = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  thread_ = std::thread([this] { Run(); });
}

void BrivoxEmulator::RefuseSettings(const BrivoxBehaviour& behaviour) {
  struct stat st;
  if (::fstat(slave_, &st) != 0) return;
  std::lock_guard lock(refusingMutex);
  for (auto [refusals, error] :
       {std::pair{&refusing, behaviour.RefuseSettings}, std::pair{&refusingQuery, behaviour.RefuseQuery}}) {
    if (error)
      (*refusals)[st.st_rdev] = error;
    else
      refusals->erase(st.st_rdev);
  }
  anyRefusing = !refusing.empty() || !refusingQuery.empty();
}

void BrivoxEmulator::SetLineSettings(const termios& settings) {
  if (::tcsetattr(slave_, TCSANOW, &settings) != 0) Fail("the line does not take the settings");
}

std::optional<termios> BrivoxEmulator::LineSettings() const {
  termios t;
  if (::tcgetattr(slave_, &t) != 0) return std::nullopt;
  return t;
}

BrivoxEmulator::~BrivoxEmulator() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  char c = 1;
  (void)!::write(wake_[1], &c, 1);
  thread_.join();
  RefuseSettings({});
  ::close(master_);
  ::close(slave_);
  ::close(null_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void BrivoxEmulator::SetBehaviour(const BrivoxBehaviour& behaviour) {
  RefuseSettings(behaviour);
  std::lock_guard lock(mutex_);
  behaviour_ = behaviour;
}

void BrivoxEmulator::SetMemory(std::vector<uint8_t> memory) {
  memory.resize(static_cast<size_t>(LargestChipSize()), 0xFF);
  std::lock_guard lock(mutex_);
  memory_ = std::move(memory);
}

std::vector<uint8_t> BrivoxEmulator::Memory() const {
  std::lock_guard lock(mutex_);
  return memory_;
}

std::vector<std::array<uint8_t, 3>> BrivoxEmulator::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

std::vector<uint8_t> BrivoxEmulator::Written() const {
  std::lock_guard lock(mutex_);
  return written_;
}

int BrivoxEmulator::Streamed() const {
  std::lock_guard lock(mutex_);
  return streamed_;
}

int BrivoxEmulator::EarlyBytes() const {
  std::lock_guard lock(mutex_);
  return early_;
}

std::optional<termios> BrivoxEmulator::SettingsAtCommand() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

bool BrivoxEmulator::AwaitCommands(size_t count) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kTestWait, [&] { return commands_.size() >= count; });
}

bool BrivoxEmulator::AwaitHangUp() const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kTestWait, [&] { return hungUp_; });
}

int BrivoxEmulator::ProgramDescriptor() const {
  int found = -1;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d)) {
      const std::string fd = e->d_name;
      if (fd == "." || fd == ".." || fd == std::to_string(slave_)) continue;
      char target[PATH_MAX];
      ssize_t n = ::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
      if (n > 0 && std::string(target, static_cast<size_t>(n)) == path_) found = std::stoi(fd);
    }
    closedir(d);
  }
  return found;
}

std::vector<uint8_t> BrivoxEmulator::TakeUnread() {
  std::vector<uint8_t> unread;
  uint8_t block[4096];
  for (;;) {
    const ssize_t n = ::read(master_, block, sizeof block);
    if (n > 0) {
      unread.insert(unread.end(), block, block + n);
      continue;
    }
    // What the line still holds comes on as its input queue empties; a poll waits for it.
    pollfd p{master_, POLLIN, 0};
    if (n == 0 || errno != EAGAIN || ::poll(&p, 1, 0) != 1) break;
  }
  return unread;
}

bool BrivoxEmulator::Quiet() const {
  std::lock_guard lock(mutex_);
  return QuietLocked();
}

bool BrivoxEmulator::AwaitQuiet() const {
  std::unique_lock lock(mutex_);
  return AwaitQuietLocked(lock);
}

bool BrivoxEmulator::AwaitQuietLocked(std::unique_lock<std::mutex>& lock) const {
  // Looked at again now and then: what the program writes tells no condition variable.
  const auto until = std::chrono::steady_clock::now() + kTestWait;
  while (!QuietLocked()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    changed_.wait_for(lock, std::chrono::milliseconds(1));
  }
  return true;
}

bool BrivoxEmulator::QuietLocked() const {
  if (finished_ || holding_) return true;
  if (deaf_) {
    // Held until the program reads, and the program has something to read.
    pollfd p{slave_, POLLIN, 0};
    return sendHeld_ && ::poll(&p, 1, 0) == 1;
  }
  if (!receiving_) return false;
  // Waiting for the program, and the program has sent nothing it has not read.
  pollfd p{master_, POLLIN, 0};
  return ::poll(&p, 1, 0) == 0;
}

void BrivoxEmulator::ProgramWaits(short events) {
  {
    std::unique_lock lock(mutex_);
    // Paced on virtual time, the device takes what the program wrote at once and answers with a
    // byte that waits for its time: the wait need not look for it in real time.
    if (pacedVirtually_) AwaitQuietLocked(lock);
    if (!behaviour_.UnplugDuringCommand || hungUp_ || !(events & POLLOUT)) return;
  }
  HangUp();
}

std::optional<int64_t> BrivoxEmulator::Due() const {
  std::lock_guard lock(mutex_);
  if (due_.empty()) return std::nullopt;
  return due_.front().first;
}

void BrivoxEmulator::TimeMoved(int64_t nowNs) {
  std::vector<uint8_t> bytes;
  {
    std::lock_guard lock(mutex_);
    virtualNow_ = nowNs;
    for (; !due_.empty() && due_.front().first <= nowNs; due_.pop_front()) bytes.push_back(due_.front().second);
  }
  if (bytes.empty()) return;
  if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    Fail("a paced byte did not go");
  WaitUntilReadable();
}

void BrivoxEmulator::WaitUntilReadable() {
  pollfd p{slave_, POLLIN, 0};
  if (::poll(&p, 1, 2000) != 1) Fail("the bytes never reached the program's side");
}

void BrivoxEmulator::Inject(const std::vector<uint8_t>& bytes) {
  if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Fail("inject failed");
  WaitUntilReadable();
}

void BrivoxEmulator::ReleaseAnswer() {
  std::unique_lock lock(mutex_);
  const int before = answers_;
  released_ = true;
  changed_.notify_all();
  if (!changed_.wait_for(lock, kTestWait, [&] { return answers_ > before; })) Fail("no command to answer");
  lock.unlock();
  WaitUntilReadable();
}

bool BrivoxEmulator::Paced() const {
  std::lock_guard lock(mutex_);
  return behaviour_.Paced;
}

// Waits until the master is ready for `events`, or throws Ended when the emulator is stopped.
// Spinning, it sees a byte the moment it comes.
static void WaitReady(int master, int wake, short events, bool spin = false) {
  pollfd p[2] = {{master, events, 0}, {wake, POLLIN, 0}};
  for (;;) {
    int r = ::poll(p, 2, spin ? 0 : -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || p[1].revents) throw Ended{};
    if (p[0].revents) return;
  }
}

void BrivoxEmulator::SetFlag(bool& flag, bool value) {
  {
    std::lock_guard lock(mutex_);
    flag = value;
  }
  changed_.notify_all();
}

bool BrivoxEmulator::ReceiveByte(uint8_t& byte) {
  const bool paced = Paced();
  for (;;) {
    SetFlag(receiving_, true);
    WaitReady(master_, wake_[0], POLLIN, paced);
    SetFlag(receiving_, false);
    ssize_t n = ::read(master_, &byte, 1);
    if (n == 1) break;
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    return false;
  }
  if (paced) {
    // The byte took its ten bit times on the line before the device has it.
    lineFree_ = std::max(NowNs(), lineFree_) + kByteNs;
    SpinUntilNs(lineFree_);
  }
  std::lock_guard lock(mutex_);
  if (pacedVirtually_) virtualFree_ = std::max(virtualNow_, virtualFree_) + kByteNs;
  return true;
}

bool BrivoxEmulator::SendBytes(const uint8_t* data, size_t count) {
  {
    // Each byte goes when the line is free, and is on it for its ten bit times.
    std::lock_guard lock(mutex_);
    if (pacedVirtually_) {
      for (const uint8_t* end = data + count; data != end; ++data) {
        virtualFree_ = std::max(virtualNow_, virtualFree_) + kByteNs;
        due_.emplace_back(virtualFree_, *data);
      }
      return true;
    }
  }
  const bool paced = Paced();
  while (count > 0) {
    size_t chunk = count;
    if (paced) {
      // The device has each byte ready as soon as the line is free (the command or the data byte
      // has just arrived, or the byte before has just gone), so a late wake-up of this thread does
      // not delay the bytes after it.
      chunk = 1;
      lineFree_ += kByteNs;
      SpinUntilNs(lineFree_);
    }
    ssize_t n = ::write(master_, data, chunk);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      SetFlag(sendHeld_, true);
      WaitReady(master_, wake_[0], POLLOUT);
      SetFlag(sendHeld_, false);
      continue;
    }
    if (n <= 0) return false;
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

void BrivoxEmulator::HangUp() {
  // Closing the master hangs the line up; putting /dev/null in its place keeps the descriptor
  // count, which the tests compare to find a port left open.
  ::dup2(null_, master_);
  std::lock_guard lock(mutex_);
  hungUp_ = true;
  changed_.notify_all();
}

void BrivoxEmulator::Run() {
  struct Finished {
    BrivoxEmulator& emu;
    ~Finished() { emu.SetFlag(emu.finished_, true); }
  } finished{*this};
  {
    // Unplugged, the device takes nothing; the line goes when the program waits on it.
    std::lock_guard lock(mutex_);
    if (behaviour_.UnplugDuringCommand) return;
  }
  try {
    for (;;) {
      std::array<uint8_t, 3> command{};
      for (uint8_t& b : command)
        if (!ReceiveByte(b)) return;
      termios seen;
      tcgetattr(slave_, &seen);
      {
        std::lock_guard lock(mutex_);
        commands_.push_back(command);
        settings_ = seen;
      }
      changed_.notify_all();
      Serve(command);
    }
  } catch (const Ended&) {
  }
}

void BrivoxEmulator::Serve(const std::array<uint8_t, 3>& command) {
  BrivoxBehaviour b;
  {
    std::unique_lock lock(mutex_);
    b = behaviour_;
    pacedVirtually_ = false;
    if (b.AnswerOnRelease) {
      // Held until the program's own thread lets the answer go: quiet meanwhile.
      holding_ = true;
      const bool released = changed_.wait_for(lock, std::chrono::seconds(10), [this] { return released_ || stop_; });
      holding_ = false;
      if (!released) return;
      released_ = false;
    }
    if (b.AnswerDelayMs > 0 &&
        changed_.wait_for(lock, std::chrono::milliseconds(b.AnswerDelayMs), [this] { return stop_; }))
      return;
    if (stop_) throw Ended{};
  }
  if (b.AnswerDelayMs > 0) lineFree_ = std::max(lineFree_, NowNs());
  if (!b.Answer) return;
  // A chip type the device does not know gets "no EEPROM".
  const bool known = command[0] == 0xD3 && ItemOfType(command[1]) >= 0 && command[2] <= 1;
  uint8_t answer = known ? *b.Answer : 0;
  if (!SendBytes(&answer, 1)) return;
  {
    std::lock_guard lock(mutex_);
    ++answers_;
    // An answer let go by ReleaseAnswer is awaited by the program's thread meanwhile: the clock
    // stands at the answer's time.
    pacedVirtually_ = b.PacedVirtually;
    virtualFree_ = virtualNow_;
    changed_.notify_all();
  }
  if (answer == 0) return;
  const int size = ChipSize(ItemOfType(command[1]));
  const int moved = b.StopAfter >= 0 ? std::min(b.StopAfter, size) : size;
  // Held from the stop on; a write is held before its last acknowledgement goes, so that the
  // program's next byte already finds the line held.
  const bool holds = b.HoldAtStop && moved < size;
  const auto hold = [this] {
    if (tcflow(slave_, TCOOFF) != 0) Fail("the line does not stop");
  };
  if (command[2] == 0) {
    std::vector<uint8_t> stream;
    {
      std::lock_guard lock(mutex_);
      stream.assign(memory_.begin(), memory_.begin() + moved);
    }
    if (!SendBytes(stream.data(), stream.size())) return;
    std::lock_guard lock(mutex_);
    streamed_ += moved;
  } else {
    if (holds && moved == 0) hold();
    for (int a = 0; a < moved; ++a) {
      uint8_t data;
      if (!ReceiveByte(data)) return;
      pollfd p{master_, POLLIN, 0};
      const bool early = ::poll(&p, 1, 0) == 1;
      {
        std::lock_guard lock(mutex_);
        memory_[static_cast<size_t>(a)] = data;
        written_.push_back(data);
        if (early) ++early_;
      }
      if (holds && a + 1 == moved) hold();
      if (!SendBytes(&b.Ack, 1)) return;
    }
  }
  if (moved == size) return;
  if (holds && command[2] == 0) hold();
  if (b.AckUnread && command[2] == 1) {
    SetFlag(deaf_, true);
    const std::vector<uint8_t> acks(static_cast<size_t>(size - moved), b.Ack);
    SendBytes(acks.data(), acks.size());
    throw Ended{};  // and reads nothing more
  }
  if (b.HangUpAtStop) {
    // Let the program take what was sent before the line goes: a poll sees what is still on its way
    // to the program's side too.
    pollfd p{slave_, POLLIN, 0};
    for (int tries = 0; tries < 400 && ::poll(&p, 1, 0) == 1; ++tries) usleep(5000);
    HangUp();
    throw Ended{};
  }
  // Fallen silent: every later byte is swallowed.
  for (uint8_t sink;;)
    if (!ReceiveByte(sink)) return;
}
