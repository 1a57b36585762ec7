// picpack interrupted in the middle of a build (Ctrl+C, SIGTERM, a closed terminal): the
// process ends as the signal asks, and none of its temporary files stays beside the target.
#include "PicpackTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

bool HasTemporaryFile(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().u8string().find(".picpack-") != std::string::npos) return true;
  }
  return false;
}

class InterruptionTest : public testing::TestWithParam<int> {};

TEST_P(InterruptionTest, LeavesNoTemporaryFileBehind) {
  ScratchFolder scratch;
  const std::string engine = WriteTestEngine(scratch).u8string();
  // Enough pictures that are encoded again (PNG to JPEG, one at a time) for the build to last
  // a while after its spool file appears.
  const int width = 1200, height = 900;
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7919 >> 3);
  const std::vector<uint8_t> png = EncodeTestPng(width, height, rgba);
  for (int i = 0; i < 200; ++i) WriteTestFile(scratch / ("Show/" + std::to_string(i) + ".png"), png);

  const std::string output = (scratch / "Show.scr").u8string();
  const std::string folder = (scratch / "Show").u8string();
  std::vector<std::string> args = {PICPACK_BINARY, "-q", "-j", "1", "-e", engine, "-o", output, folder};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, PICPACK_BINARY, nullptr, nullptr, argv.data(), environ), 0);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!HasTemporaryFile(scratch.Path()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(HasTemporaryFile(scratch.Path())) << "the build made no temporary file";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(pid, GetParam());
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the build finished before the signal came";
  EXPECT_EQ(WTERMSIG(status), GetParam());
  EXPECT_FALSE(HasTemporaryFile(scratch.Path()));
  EXPECT_FALSE(fs::exists(output));
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptionTest, testing::Values(SIGINT, SIGTERM, SIGHUP));

}  // namespace
