/*
 * Gives each test a fresh temporary folder, made before the program starts and removed after it
 * ends. It also provides helpers to write, read and list files there and to make special files in
 * it. BytesReadBy measures an action by the kernel's count of bytes read by the whole process.
 */
#include "support/FileFixture.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "files/HexRecord.h"
#include "toolkit/Convert.h"

void FileFixture::SetUp() {
  std::string templ = (std::filesystem::temp_directory_path() / "qorvel-files-XXXXXX").string();
  ASSERT_NE(::mkdtemp(templ.data()), nullptr);
  dir = templ;
  ProgramFixture::SetUp();
}

void FileFixture::TearDown() {
  // The program is stopped before the folder goes. Owner permissions are added back so remove_all
  // can clear a folder whose permissions a test removed, and any failure here is ignored.
  ProgramFixture::TearDown();
  for (int fd : sockets) ::close(fd);
  std::error_code ec;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(dir, ec);
}

void FileFixture::WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

void FileFixture::WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> FileFixture::ReadBytes(const std::string& path) {
  // A file that cannot be opened reads as no bytes.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FileFixture::ReadText(const std::string& path) {
  auto bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> FileFixture::Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<uint8_t> FileFixture::Pattern(size_t n, unsigned seed) {
  // A linear congruential sequence seeded from seed, taking bits 16 to 23 of each step; the same
  // seed always gives the same bytes.
  std::vector<uint8_t> bytes(n);
  uint32_t x = seed * 2654435761u + 12345u;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return bytes;
}

std::string FileFixture::Record(int type, uint16_t address, const std::vector<uint8_t>& data) {
  using tk::IntToHex;
  // The fields run in this order: byte count, address, type, data, then checksum, each as hex
  // digits. For example, type 0 at address 0x0010 with the byte 0xAB starts ":01001000AB".
  std::string line = ":" + IntToHex(static_cast<uint32_t>(data.size()), 2) + IntToHex(address, 4) +
                     IntToHex(static_cast<uint32_t>(type), 2);
  for (uint8_t b : data) line += IntToHex(b, 2);
  return line + IntToHex(hex::Checksum(static_cast<int>(data.size()), address, type, data.data()), 2);
}

std::vector<std::string> FileFixture::Recent() const {
  return {form->MenuItem32->Caption(), form->MenuItem33->Caption(), form->MenuItem34->Caption()};
}

namespace {

// What the process has read through read calls so far, as the kernel counts it.
uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  // Each line of /proc/self/io reads as a key with its colon, followed by a number.
  while (io >> key >> value)
    if (key == "rchar:") return value;
  ADD_FAILURE() << "/proc/self/io gives no rchar";
  return 0;
}

}  // namespace

uint64_t FileFixture::BytesReadBy(const std::function<void()>& action) {
  ::alarm(60);
  const uint64_t before = BytesReadSoFar();
  action();
  const uint64_t read = BytesReadSoFar() - before;
  ::alarm(0);
  return read;
}

void FileFixture::MakeFifo(const std::string& name) const {
  ASSERT_EQ(::mkfifo(Path(name).c_str(), 0666), 0) << std::strerror(errno);
}

void FileFixture::MakeLinkToDevZero(const std::string& name) const {
  std::filesystem::create_symlink("/dev/zero", Path(name));
}

void FileFixture::MakeSocket(const std::string& name) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // The descriptor is kept so that TearDown closes it; bind creates the socket's file in the
  // folder.
  sockets.push_back(fd);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must fit in sun_path with its NUL before strcpy copies it.
  ASSERT_LT(Path(name).size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, Path(name).c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ASSERT_EQ(::listen(fd, 1), 0);
}
