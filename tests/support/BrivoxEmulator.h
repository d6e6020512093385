// The Brivox programmer on the master side of a pseudo-terminal. The program opens the slave path
// (typed into SerialBox) with its own serial code; the emulator, on its own thread, reads the
// 3-byte command, answers, then streams the chip's bytes (read) or takes and acknowledges each
// byte (write), as told.
#pragma once
#include <termios.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct BrivoxBehaviour {
  std::optional<uint8_t> Answer = 0x01;  // nothing: the device stays silent
  int AnswerDelayMs = 0;                 // answers late, in real time
  bool AnswerOnRelease = false;          // holds the answer until ReleaseAnswer()
  uint8_t Ack = 0x00;                    // the acknowledgement of each byte written
  int StopAfter = -1;                    // moves this many stream bytes, then falls silent
  bool HangUpAtStop = false;             // hangs the line up instead of falling silent
  bool HoldAtStop = false;               // also holds back all the program writes from then on
  bool Paced = false;                    // every byte on the line takes ten bit times at 9600 baud
  // Paced likewise on virtual time, from the answer on: a byte the device sends waits for the moment
  // the clock reaches its time on the line (Due, TimeMoved). Not with HangUpAtStop.
  bool PacedVirtually = false;
  // A write that stops: from then on the device reads nothing, yet acknowledges every byte left of
  // the chip at once. The line's output fills (at once with HoldAtStop), then takes nothing more.
  bool AckUnread = false;
  // The driver refuses the line settings with this error (an errno; 0: takes them). A
  // pseudo-terminal takes every setting, so the C library's tcsetattr is stood in for on this
  // line.
  int RefuseSettings = 0;
  // The driver fails to give the line's settings with this error (0: gives them), likewise.
  int RefuseQuery = 0;
  // The line holds the program's output back: nothing the program writes gets through. Only as the
  // emulator is made.
  bool HoldOutput = false;
  // Unplugged while the command is sent: the line holds the program's output back until the program
  // waits for it to take the command, then hangs up (on a virtual clock that tells the emulator of
  // the program's waits). Only as the emulator is made.
  bool UnplugDuringCommand = false;
};

class BrivoxEmulator {
 public:
  // The chip is erased to a pattern holding every byte value (0x0A, 0x0D, 0x11, 0x13 included).
  explicit BrivoxEmulator(BrivoxBehaviour behaviour = {});
  ~BrivoxEmulator();
  BrivoxEmulator(const BrivoxEmulator&) = delete;
  BrivoxEmulator& operator=(const BrivoxEmulator&) = delete;

  // The path the program opens.
  const std::string& Path() const { return path_; }

  void SetBehaviour(const BrivoxBehaviour& behaviour);
  // The largest chip's bytes; a read streams as many of them as the type's chip holds, a write
  // stores into them.
  void SetMemory(std::vector<uint8_t> memory);
  std::vector<uint8_t> Memory() const;
  static uint8_t Pattern(size_t address) { return static_cast<uint8_t>(address * 151 + 89); }

  // Sends bytes to the program now and waits until they stand in its input queue.
  void Inject(const std::vector<uint8_t>& bytes);
  // Lets the held answer to the next command go (once it has come), and waits until the program
  // can read it.
  void ReleaseAnswer();

  // What the device saw: the commands, the data bytes of write transfers in order, the bytes it
  // streamed, the data bytes that came before their previous byte's acknowledgement was sent, and
  // the line settings as they stood when the last command came.
  std::vector<std::array<uint8_t, 3>> Commands() const;
  std::vector<uint8_t> Written() const;
  int Streamed() const;
  int EarlyBytes() const;
  std::optional<termios> SettingsAtCommand() const;
  // The line's settings as the device side sets and sees them; nothing once the line is gone.
  void SetLineSettings(const termios& settings);
  std::optional<termios> LineSettings() const;
  // The bytes the program wrote that the device has not read, taken off the line now.
  std::vector<uint8_t> TakeUnread();
  // Wait (a bounded while) until this many commands have come, or until the line has been hung up.
  bool AwaitCommands(size_t count) const;
  bool AwaitHangUp() const;
  // Whether the device will send nothing more until the program writes to it, but for bytes that
  // wait for their time on a virtual clock: waiting for the program's next byte with none unread,
  // holding its answer for ReleaseAnswer, or stopped; one that reads nothing, once it waits for the
  // program to read.
  bool Quiet() const;
  // Wait (a bounded while) until the device is quiet.
  bool AwaitQuiet() const;
  // Told by a virtual clock that the program waits on the line for `events`.
  void ProgramWaits(short events);
  // Paced on virtual time: when the next byte the device sends goes on the line (nanoseconds), if
  // one waits for its time.
  std::optional<int64_t> Due() const;
  // Told by a virtual clock the time now: the bytes due by then go on the line, and the program can
  // read them once this returns.
  void TimeMoved(int64_t nowNs);
  // The program's descriptor of the line, or -1 when it holds the line not open: a descriptor of
  // this process other than the emulator's own that stands on it.
  int ProgramDescriptor() const;
  bool HeldOpen() const { return ProgramDescriptor() >= 0; }

  // Bytes on the line per second at 9600 baud, ten bit times a byte.
  static constexpr double kBytesPerSecond = 960.0;
  static constexpr int64_t kByteNs = static_cast<int64_t>(1e9 / kBytesPerSecond);

 private:
  void Run();
  bool Paced() const;
  // Reads one byte from the program; false when stopping or the line is gone.
  bool ReceiveByte(uint8_t& byte);
  // Sends bytes to the program; false when stopping or the line is gone.
  bool SendBytes(const uint8_t* data, size_t count);
  void Serve(const std::array<uint8_t, 3>& command);
  void HangUp();
  void WaitUntilReadable();
  bool QuietLocked() const;
  bool AwaitQuietLocked(std::unique_lock<std::mutex>& lock) const;
  void SetFlag(bool& flag, bool value);
  void RefuseSettings(const BrivoxBehaviour& behaviour);

  std::string path_;
  int master_ = -1;
  int slave_ = -1;  // held open so the line stays up between the program's transfers
  int null_ = -1;   // takes the master's place when the line is hung up
  int wake_[2] = {-1, -1};
  std::thread thread_;
  // With pacing: when the line is next free (CLOCK_MONOTONIC, nanoseconds).
  long long lineFree_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stop_ = false;
  BrivoxBehaviour behaviour_;
  std::vector<uint8_t> memory_;
  std::vector<std::array<uint8_t, 3>> commands_;
  std::vector<uint8_t> written_;
  int streamed_ = 0;
  int early_ = 0;
  std::optional<termios> settings_;
  bool released_ = false;
  int answers_ = 0;
  bool hungUp_ = false;
  bool receiving_ = false;  // waiting for a byte from the program
  bool holding_ = false;    // holding the answer until it is released
  // Paced on virtual time: whether the stream is, the time as the clock last told it, when the line
  // is next free, and the bytes sent that wait for their time.
  bool pacedVirtually_ = false;
  int64_t virtualNow_ = 0;
  int64_t virtualFree_ = 0;
  std::deque<std::pair<int64_t, uint8_t>> due_;
  bool deaf_ = false;      // reading nothing more (AckUnread)
  bool sendHeld_ = false;  // waiting for the program's input queue to take what it sends
  bool finished_ = false;  // the emulator's thread has ended
};
