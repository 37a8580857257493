// The wire between the stand-in loaders and the simulated module's download mode.
// Pure build and parse, shared by both ends (header only, so the simulator needs no
// library of this folder).
//
// A request is one header line, "VERB arg... SIZE\n", then SIZE bytes of payload.
// A reply is "OK SIZE\n" then SIZE bytes, or "ERR text\n".
// Arguments are single tokens: no blanks or line ends, never empty ("-" stands for none).
//
// Verbs (the module's side is tools/modsim/QdloaderService.cpp):
//   SAHARA long|short NAME     payload: the programmer image; loads the programmer
//   SAHARA-RESET               starts the Sahara state over (the programmer is unloaded)
//   CONFIGURE MEMORY           opens a Firehose session (needs the programmer loaded)
//   PROGRAM LABEL PLACE        payload: the image, written from the place's first sector
//   READ LABEL PLACE           reply payload: the place's sectors (SECTORS 0: the
//                              partition as stored)
//   ERASE LABEL PLACE          the place's sectors; 0 sectors from sector 0: the whole flash
//     PLACE is PHYSICAL START SECTORS SECTOR_BYTES (a row's physical_partition_number,
//     start_sector, num_partition_sectors and SECTOR_SIZE_IN_BYTES, "0" for one it lacks).
//     The module finds the partition that starts at START and holds the SECTORS (0: the
//     whole partition; SECTOR_BYTES 0: the flash's size); LABEL only names the row.
//   PATCH START OFFSET BYTES VALUE
//   SETACTIVE N
//   RESET                      the module reboots into normal mode
//   MTK-BEGIN download|format-download, MTK-IMAGE NAME (payload), MTK-END
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace loaderwire {

// Headers longer than this are refused (a stray binary stream is no request).
constexpr std::size_t MAX_HEADER_BYTES = 1024;
// Payloads larger than this are refused.
constexpr std::size_t MAX_PAYLOAD_BYTES = 64u << 20;

inline bool IsToken(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

// The argument as a token: empty becomes "-"; nothing when it holds blanks or line ends.
inline std::optional<std::string> ToToken(const std::string& text) {
  if (text.empty()) return std::string("-");
  if (!IsToken(text)) return std::nullopt;
  return text;
}

inline std::string BuildRequest(const std::string& verb, const std::vector<std::string>& args,
                                const std::string& payload = "") {
  std::string out = verb;
  for (const std::string& arg : args) out.append(1, ' ').append(arg);
  out.append(1, ' ').append(std::to_string(payload.size())).append(1, '\n');
  return out.append(payload);
}

inline std::string BuildOk(const std::string& payload = "") {
  return "OK " + std::to_string(payload.size()) + "\n" + payload;
}

inline std::string BuildErr(const std::string& text) {
  std::string line = text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return "ERR " + line + "\n";
}

struct Message {
  std::vector<std::string> words;  // header words without the size (requests: verb first)
  std::string payload;
  bool malformed = false;  // the header could not be read; the stream is out of step
};

// Takes bytes as they come and hands out whole messages (requests or replies).
// An "ERR" reply has no size: its words are the text.
class MessageReader {
public:
  std::vector<Message> Feed(const char* data, std::size_t size) {
    m_buffer.append(data, size);
    std::vector<Message> out;
    for (;;) {
      if (!m_inPayload) {
        const std::size_t eol = m_buffer.find('\n');
        if (eol == std::string::npos) {
          if (m_buffer.size() > MAX_HEADER_BYTES) out.push_back(Malformed());
          return out;
        }
        std::string header = m_buffer.substr(0, eol);
        m_buffer.erase(0, eol + 1);
        if (!header.empty() && header.back() == '\r') header.pop_back();
        m_current = Message{};
        m_current.words = Split(header);
        if (m_current.words.empty()) continue;  // blank line between messages
        if (m_current.words[0] == "ERR") {
          out.push_back(m_current);
          continue;
        }
        auto size = ParseSize(m_current.words.back());
        if (!size || m_current.words.size() < 2) {
          out.push_back(Malformed());
          continue;
        }
        m_current.words.pop_back();
        m_need = *size;
        m_inPayload = true;
      }
      if (m_buffer.size() < m_need) return out;
      m_current.payload = m_buffer.substr(0, m_need);
      m_buffer.erase(0, m_need);
      m_inPayload = false;
      out.push_back(std::move(m_current));
    }
  }
  std::vector<Message> Feed(const std::string& data) { return Feed(data.data(), data.size()); }

private:
  static std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
      const std::size_t start = line.find_first_not_of(' ', pos);
      if (start == std::string::npos) break;
      const std::size_t end = line.find(' ', start);
      words.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
      pos = end == std::string::npos ? line.size() : end;
    }
    return words;
  }
  static std::optional<std::size_t> ParseSize(const std::string& text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::size_t value = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    if (value > MAX_PAYLOAD_BYTES) return std::nullopt;
    return value;
  }
  Message Malformed() {
    m_buffer.clear();
    m_inPayload = false;
    Message m;
    m.malformed = true;
    return m;
  }

  std::string m_buffer;
  Message m_current;
  std::size_t m_need = 0;
  bool m_inPayload = false;
};

}  // namespace loaderwire
