// A scripted stand-in for a loader, for the loader runner's tests. Each argument is a
// step: "out:TEXT" writes TEXT and flushes ("\n" in TEXT is a line end, "\0" a zero
// byte), "pid" writes "pid=<id>\n", "wait:PATH" waits until PATH exists (at most 20 s),
// "close" closes the standard output and error (the program runs on), "touch:PATH"
// creates PATH, "write:BYTES:PATH" writes BYTES bytes into PATH, "kill" ends the program
// by SIGKILL, "exit:N" makes N its exit status.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::string step = argv[i];
    if (step.rfind("out:", 0) == 0) {
      std::string text = step.substr(4);
      for (std::size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, 1, '\n');
      for (std::size_t at; (at = text.find("\\0")) != std::string::npos;) text.replace(at, 2, 1, '\0');
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fflush(stdout);
    } else if (step.rfind("write:", 0) == 0) {
      const std::size_t colon = step.find(':', 6);
      std::FILE* file = std::fopen(step.substr(colon + 1).c_str(), "wb");
      if (file) {
        const std::string bytes(std::stoul(step.substr(6, colon - 6)), 'D');
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
      }
    } else if (step == "kill") {
      std::raise(SIGKILL);
    } else if (step.rfind("exit:", 0) == 0) {
      status = std::atoi(step.c_str() + 5);
    } else if (step == "pid") {
      std::printf("pid=%d\n", static_cast<int>(getpid()));
      std::fflush(stdout);
    } else if (step == "close") {
      std::fclose(stdout);
      std::fclose(stderr);
    } else if (step.rfind("touch:", 0) == 0) {
      std::FILE* file = std::fopen(step.substr(6).c_str(), "w");
      if (file) std::fclose(file);
    } else if (step.rfind("wait:", 0) == 0) {
      for (int tries = 0; tries < 20000 && !std::filesystem::exists(step.substr(5)); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  }
  return status;
}
