#pragma once
// Collects what the image library shows a user, for the lifetime of one object.
#include <string>
#include <vector>

#include "image/ImageMessages.h"

struct CapturedMessage {
  std::string text;
  std::string caption;
};

class MessageCapture {
 public:
  MessageCapture() {
    Messages().clear();
    previous_ = SetImageMessageHandler(&Record);
  }
  ~MessageCapture() { SetImageMessageHandler(previous_); }
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  const std::vector<CapturedMessage>& messages() const { return Messages(); }
  void clear() { Messages().clear(); }
  // All texts, one a line, for failure output.
  std::string dump() const {
    std::string all;
    for (const CapturedMessage& m : Messages()) all += m.caption + ": " + m.text + "\n";
    return all;
  }

 private:
  static std::vector<CapturedMessage>& Messages() {
    static std::vector<CapturedMessage> messages;
    return messages;
  }
  static void Record(const char* text, const char* caption) {
    Messages().push_back({text ? text : "", caption ? caption : ""});
  }
  ImageMessageHandler previous_ = nullptr;
};
