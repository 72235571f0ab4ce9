// The setup engine's page and control tables, made up for a test: pages of questions with prompts and
// links. The tables the engine had before come back when the fixture goes.
#pragma once
#include <cstring>
#include <vector>

#include "engine/data/setup_data.h"
#include "engine/forms/forms.h"

namespace board_test {

struct FakeControl {
  engine::forms::ControlType type;
  uint16_t prompt;
  uint16_t ref_page = 0xFFFF;
};
struct FakePage {
  uint16_t form_id;
  uint16_t parent = 0;
  std::vector<FakeControl> controls;
};

class FakePages {
 public:
  explicit FakePages(const std::vector<FakePage>& pages) : kept_(engine::MutableTables()) {
    size_t words = 1 + pages.size();
    std::vector<size_t> page_at;
    for (const FakePage& p : pages) {
      page_at.push_back(words);
      words += (sizeof(engine::SetupPageRecord) + 4 * p.controls.size() + 7) / 8;
    }
    words_.assign(words, 0);
    auto* list = reinterpret_cast<uint32_t*>(words_.data());
    list[0] = uint32_t(pages.size());
    uint32_t next = 0;
    for (size_t i = 0; i < pages.size(); i++) {
      list[1 + i] = uint32_t(page_at[i] * 8);
      auto* page = reinterpret_cast<engine::SetupPageRecord*>(&words_[page_at[i]]);
      page->hii_handle = 1;
      page->form_id = pages[i].form_id;
      page->page_index = uint16_t(i);
      page->parent_page = pages[i].parent;
      page->control_count = uint32_t(pages[i].controls.size());
      uint16_t sequence = 0;
      for (const FakeControl& c : pages[i].controls) {
        page->controls()[sequence] = uint32_t(next++ * sizeof(engine::SetupControlRecord));
        engine::SetupControlRecord r{};
        r.hii_handle = 1;
        r.control_type = uint16_t(c.type);
        r.page_index = uint16_t(i);
        r.ref_page = c.ref_page;
        r.sequence_number = sequence++;
        r.prompt_string = c.prompt;  // the tests' prompt lookup reads it here
        controls_.push_back(r);
      }
    }
    engine::SetupTables& t = engine::MutableTables();
    t.pages = {reinterpret_cast<uint8_t*>(words_.data()), list};
    t.control_table = reinterpret_cast<uint8_t*>(controls_.data());
    t.formset_class_count = 0;
    t.start_page = 0;
  }
  ~FakePages() { engine::MutableTables() = kept_; }
  const engine::SetupControlRecord& control(size_t i) const { return controls_[i]; }

 private:
  std::vector<uint64_t> words_;
  std::vector<engine::SetupControlRecord> controls_;
  engine::SetupTables kept_;
};

}  // namespace board_test
