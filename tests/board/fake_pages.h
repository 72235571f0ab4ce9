// The setup engine's page and control tables, made up for a test: pages of questions with prompts and
// links. The tables the engine had before come back when the fixture goes.
#pragma once
#include <cstring>
#include <vector>

#include "engine/data/setup_data.h"
#include "engine/forms/forms.h"
#include "engine/forms/tables.h"

namespace board_test {

struct FakeControl {
  engine::forms::ControlType type;
  uint16_t prompt;
  uint16_t ref_page = 0xFFFF;
  uint16_t help = 0;
};
struct FakePage {
  uint16_t form_id;
  uint16_t parent = 0;
  std::vector<FakeControl> controls;
  uint16_t formset = 0;  // index into the fixture's form sets
  uint32_t flags = 0;
};

class FakePages {
 public:
  // The pages stand in both for the setup data's pages and for the parsed form sets'; `formsets` are the
  // parsed form sets' GUIDs (the pages name them by index); every page and control names `package`.
  explicit FakePages(const std::vector<FakePage>& pages, const std::vector<efi::Guid>& formsets = {},
                     uint64_t package = 1)
      : kept_(engine::MutableTables()), kept_parsed_(engine::forms::MutableTables()) {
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
      page->hii_handle = package;
      page->form_id = pages[i].form_id;
      page->page_index = uint16_t(i);
      page->parent_page = pages[i].parent;
      page->formset_index = pages[i].formset;
      page->flags = pages[i].flags;
      page->control_count = uint32_t(pages[i].controls.size());
      uint16_t sequence = 0;
      for (const FakeControl& c : pages[i].controls) {
        page->controls()[sequence] = uint32_t(next++ * sizeof(engine::SetupControlRecord));
        engine::SetupControlRecord r{};
        r.hii_handle = package;
        r.control_type = uint16_t(c.type);
        r.page_index = uint16_t(i);
        r.ref_page = c.ref_page;
        r.sequence_number = sequence++;
        r.prompt_string = c.prompt;  // the tests' prompt lookup reads it here
        r.help_string = c.help;
        controls_.push_back(r);
      }
    }
    engine::SetupTables& t = engine::MutableTables();
    t.pages = {reinterpret_cast<uint8_t*>(words_.data()), list};
    t.control_table = reinterpret_cast<uint8_t*>(controls_.data());
    t.formset_class_count = 0;
    t.start_page = 0;
    parsed_.resize(pages.size());
    parsed_pointers_.resize(pages.size());
    control_pointers_.resize(pages.size());
    size_t first = 0;
    for (size_t i = 0; i < pages.size(); i++) {
      parsed_[i].record = *t.pages.At(uint32_t(i));
      for (size_t c = 0; c < pages[i].controls.size(); c++)
        control_pointers_[i].push_back(&controls_[first + c]);
      first += pages[i].controls.size();
      parsed_[i].controls = control_pointers_[i].data();
      parsed_pointers_[i] = &parsed_[i];
    }
    for (const efi::Guid& guid : formsets) classes_.push_back({guid, 0, 0});
    engine::forms::ParseTables& f = engine::forms::MutableTables();
    f = {};
    f.pages = parsed_pointers_.data();
    f.page_count = uint32_t(pages.size());
    f.classes = classes_.data();
    f.class_count = uint32_t(classes_.size());
  }
  ~FakePages() {
    engine::MutableTables() = kept_;
    engine::forms::MutableTables() = kept_parsed_;
  }
  const engine::SetupControlRecord& control(size_t i) const { return controls_[i]; }

 private:
  std::vector<uint64_t> words_;
  std::vector<engine::SetupControlRecord> controls_;
  engine::SetupTables kept_;
  engine::forms::ParseTables kept_parsed_;
  std::vector<engine::forms::ParsedPage> parsed_;
  std::vector<engine::forms::ParsedPage*> parsed_pointers_;
  std::vector<std::vector<engine::SetupControlRecord*>> control_pointers_;
  std::vector<engine::FormsetClassEntry> classes_;
};

}  // namespace board_test
