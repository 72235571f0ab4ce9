// What a setup item stands for, named so that it survives the engine rebuilding its tables: the page and
// question, and the place of the question's record in its page's list, by which statements without a
// question id are found. A node never holds the engine's record itself across a call that may rebuild it.
#pragma once
#include <cstdint>

namespace frontend {

struct ItemKey {
  static constexpr uint16_t kNoQuestion = 0xFFFF;
  static constexpr uint32_t kNoPosition = 0xFFFFFFFF;
  uint16_t page = 0;
  uint16_t question = kNoQuestion;
  uint32_t position = kNoPosition;
};

// How an item may be used, as its conditions last said.
enum class AccessState : uint8_t { Normal = 0, Grayed = 1, Suppressed = 2 };

}  // namespace frontend
