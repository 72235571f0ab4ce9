// The Boot page's option lists on the reference board's forms: a row per place of BootOrder that names the
// option there and offers every option and "Disabled"; a choice becomes the whole new order in the cache; a
// choice in the delete row removes the option at once and the page is shown afresh without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "boot/context.h"
#include "boot/options/boot_list.h"
#include "boot/options/boot_options.h"
#include "boot/options/delete_option.h"
#include "boot/options/legacy_order.h"
#include "boot/options/order_options.h"
#include "boot/options/order_upkeep.h"
#include "engine/context.h"
#include "engine/forms/forms.h"
#include "engine/forms/special_controls.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "frontend/board/pim_model.h"
#include "frontend/frame.h"
#include "frontend/pages/form_page.h"
#include "frontend/pages/item_values.h"
#include "frontend/pages/order_rows.h"
#include "frontend/screens/change_log.h"
#include "frontend/session.h"
#include "frontend/tree/item_tree.h"
#include "gui/controls/choice/one_of_container.h"
#include "gui/controls/owner_events.h"
#include "platform/byte_reader.h"
#include "tests/frontend/bench.h"
#include "tests/host/boot_lists.h"
#include "tests/host/legacy_bios.h"
#include "tests/host/legacy_order_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using frontend::pages::CFormPage;
using frontend::pages::OptionListRows;

constexpr uint16_t kBootForm = 10015;

constexpr uint8_t kActive = 0x01, kActiveHidden = 0x09;

Bytes LoadOption(const std::u16string& description, const std::u16string& file,
                 uint8_t attributes = kActive) {
  Bytes b{attributes, 0, 0, 0};
  Bytes path = host::FilePathNode(file);
  for (uint8_t end : {0x7F, 0xFF, 4, 0}) path.push_back(end);
  b.push_back(uint8_t(path.size())), b.push_back(uint8_t(path.size() >> 8));
  for (char16_t c : description + u'\0') b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8));
  b.insert(b.end(), path.begin(), path.end());
  return b;
}

// The board's forms served as on the board, with three boot options in the order 1, 2, 3 (and a hidden
// fourth after them when asked for).
struct Bench : frontend::test::Bench {
  explicit Bench(bool with_hidden = false) : frontend::test::Bench({}, true, frontend::test::Forms::Served) {
    m.SetVariable(u"Boot0001", efi::kGlobalVariableGuid, LoadOption(u"Alpha", u"\\a.efi"));
    m.SetVariable(u"Boot0002", efi::kGlobalVariableGuid, LoadOption(u"Beta", u"\\b.efi"));
    m.SetVariable(u"Boot0003", efi::kGlobalVariableGuid, LoadOption(u"Gamma", u"\\c.efi"));
    Bytes order{1, 0, 2, 0, 3, 0};
    if (with_hidden) {
      m.SetVariable(u"Boot0004", efi::kGlobalVariableGuid, LoadOption(u"Hidden", u"\\h.efi", kActiveHidden));
      order.insert(order.end(), {4, 0});
    }
    m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, order);
    EXPECT_EQ(m.Run([] { return host::BindBootOrderLists(); }).status, EFI_SUCCESS);
  }
  ~Bench() {
    boot::SetHideHiddenOptions(false);
    host::ForgetBootOrderLists();
  }
};

uint16_t PageOfForm(uint16_t form) {
  for (uint32_t i = 1; i < engine::forms::PageCount(); i++)
    if (const engine::forms::ParsedPage* page = engine::forms::Page(i); page && page->record.form_id == form)
      return uint16_t(i);
  return 0;
}

const engine::SetupControlRecord* QuestionOf(const CFormPage& page, size_t row) {
  return frontend::pages::FindQuestion(page.row_node(row)->record->key);
}

// The rows of the page that stand for list `kind`, in order.
std::vector<size_t> ListRows(const CFormPage& page, OptionListRows kind) {
  std::vector<size_t> rows;
  for (size_t i = 0; i < page.row_count(); i++)
    if (const auto* q = QuestionOf(page, i); q && frontend::pages::OptionListRowsOf(*q) == kind)
      rows.push_back(i);
  return rows;
}

// The page of `form` in the session's content layer.
std::unique_ptr<CFormPage> OpenPage(uint16_t form) {
  frontend::CFrontEndSession* session = frontend::CurrentSession();
  return std::make_unique<CFormPage>(session->gui(), session->geometry(), session->gui().ContentLayer(),
                                     PageOfForm(form), nullptr);
}

// The question of the first row of list `kind` (null when the page has none).
const engine::SetupControlRecord* FirstListQuestion(const CFormPage& page, OptionListRows kind) {
  std::vector<size_t> rows = ListRows(page, kind);
  return rows.empty() ? nullptr : QuestionOf(page, rows[0]);
}

gui::COneOfContainer* OneOf(const CFormPage& page, size_t row) {
  const frontend::GuiItemNode* node = page.value_node(row);
  return node ? static_cast<gui::COneOfContainer*>(node->container.get()) : nullptr;
}

Bytes CachedOrder() {
  size_t size = 0;
  engine::PoolPtr<uint8_t> order(
      static_cast<uint8_t*>(engine::GetCachedVariableCopy(engine::variable_id::kBootOrder, &size)));
  return order ? Bytes(order.get(), order.get() + size) : Bytes{};
}

std::vector<std::u16string> boxes;
efi::Status NoteMessageBox(const efi::Char16* title, const efi::Char16* text, uint8_t, uint8_t*) {
  boxes.push_back(std::u16string(title) + u": " + text);
  return EFI_SUCCESS;
}

std::vector<uint8_t> Index(uint32_t index) { return {uint8_t(index), 0, 0, 0, 0, 0, 0, 0}; }

TEST(OptionLists, TheBootPageShowsAPlaceRowPerOptionAndAChoiceReordersTheCachedOrder) {
  Bench bench;
  struct {
    std::vector<std::u16string> shown, offered, prompts;
    Bytes swapped, disabled;
    std::u16string first_after_swap;
    efi::Status refused = EFI_SUCCESS;
  } seen;
  host::Outcome outcome = bench.Session([&] {
    std::unique_ptr<CFormPage> opened = OpenPage(kBootForm);
    CFormPage& page = *opened;
    std::vector<size_t> rows = ListRows(page, OptionListRows::BootOrder);
    ASSERT_EQ(rows.size(), 3u);
    for (size_t row : rows) {
      ASSERT_NE(OneOf(page, row), nullptr);
      seen.shown.push_back(OneOf(page, row)->text());
      seen.prompts.push_back(
          frontend::pages::OptionListRowPrompt(*QuestionOf(page, row), uint16_t(row - rows[0])));
    }
    for (const auto& option : OneOf(page, rows[0])->constraints()->options)
      seen.offered.push_back(option.text);
    EXPECT_TRUE(bench.m.SavePng("frontend/boot_order_rows.png"));

    // Beta at the first place swaps with Alpha; then the first place disabled moves the rest up.
    const engine::SetupControlRecord& q = *QuestionOf(page, rows[0]);
    EXPECT_EQ(frontend::pages::CommitOptionListRow(q, 0, Index(1)), EFI_SUCCESS);
    seen.swapped = CachedOrder();
    page.Refresh();
    seen.first_after_swap = OneOf(page, rows[0])->text();
    EXPECT_EQ(frontend::pages::CommitOptionListRow(q, 0, Index(3)), EFI_SUCCESS);
    seen.disabled = CachedOrder();
    seen.refused = frontend::pages::CommitOptionListRow(q, 0, Index(4));
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(seen.shown, (std::vector<std::u16string>{u"Alpha", u"Beta", u"Gamma"}));
  EXPECT_EQ(seen.prompts,
            (std::vector<std::u16string>{u"Boot Option #1", u"Boot Option #2", u"Boot Option #3"}));
  EXPECT_EQ(seen.offered, (std::vector<std::u16string>{u"Alpha", u"Beta", u"Gamma", u"Disabled"}));
  EXPECT_EQ(seen.swapped, (Bytes{2, 0, 1, 0, 3, 0}));
  EXPECT_EQ(seen.first_after_swap, u"Beta");
  // The cache marks a disabled place with the highest free number.
  uint16_t d = boot::DisabledBootOptionNumber();
  EXPECT_EQ(seen.disabled, (Bytes{1, 0, 3, 0, uint8_t(d), uint8_t(d >> 8)}));
  EXPECT_EQ(seen.refused, EFI_INVALID_PARAMETER);
}

// Building the same questions again reuses their strings: the package does not grow with each refresh.
TEST(OptionLists, ExpandingAgainReusesTheOptionTexts) {
  Bench bench;
  std::vector<efi::StringId> first, again;
  host::Outcome outcome = bench.Session([&] {
    std::unique_ptr<CFormPage> page = OpenPage(kBootForm);
    const engine::SetupControlRecord* question = FirstListQuestion(*page, OptionListRows::BootOrder);
    ASSERT_NE(question, nullptr);
    const engine::SetupControlRecord& q = *question;
    for (auto* ids : {&first, &again}) {
      boot::OrderOptionOpcodes built;
      ASSERT_EQ(boot::BuildBootOrderOptions(&q, 1, &built), EFI_SUCCESS);
      std::vector<uint8_t> flags;
      boot::ForEachOrderOption(built.span(), [&](const boot::OrderOption& o) {
        ids->push_back(o.text);
        flags.push_back(o.flags);
      });
      // The option at the default index carries the default flag; the list ends with an END opcode.
      EXPECT_EQ(flags, (std::vector<uint8_t>{0x01, 0x11, 0x01, 0x01}));
      EXPECT_EQ(built.span()[built.size - 2], 0x29);
    }
    // Another package gets new strings of its own and leaves the remembered ids alone.
    EXPECT_NE(boot::GetBootOptionTextId(engine::kOwnPackage, 0), first[0]);
    EXPECT_EQ(boot::GetBootOptionTextId(engine::kOwnPackage, 7), engine::kNoString);
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(first, again);
}

// The built question is the control's own copy: the conditions in force and the question opcode without its
// scope, then the options; each build makes it anew from the package with room for the list as it is now, and
// the record's conditions and list kind read from the copy as they read from the package.
TEST(OptionLists, TheBuiltQuestionIsTheControlsOwnCopyAndARebuildFollowsADeletion) {
  Bench bench;
  boxes.clear();
  struct Build {
    size_t conditions = 0, size = 0, built_at = 0;
    bool copied = false, within = false, named = false;
    std::vector<uint64_t> values;
  };
  std::vector<Build> builds;
  engine::forms::Access access_before{}, access_after{};
  OptionListRows kind_after = OptionListRows::None;
  size_t own_size = 0;
  host::Outcome outcome = bench.Session([&] {
    std::unique_ptr<CFormPage> page = OpenPage(kBootForm);
    const engine::SetupControlRecord* question = FirstListQuestion(*page, OptionListRows::BootOrder);
    ASSERT_NE(question, nullptr);
    const engine::SetupControlRecord& q = *question;
    ASSERT_NE(q.condition, 0u);
    ASSERT_LT(q.condition, q.opcode);
    std::span<const uint8_t> own = engine::forms::QuestionOpcode(&q);
    own_size = own.size();
    access_before = engine::forms::EvaluateControlAccess(&q);
    auto build = [&] {
      boot::OrderOptionOpcodes built;
      ASSERT_EQ(boot::BuildBootOrderOptions(&q, 0, &built), EFI_SUCCESS);
      std::span<const uint8_t> copy = engine::forms::ControlOpcodeCopy(&q);
      Build b;
      b.conditions = size_t(q.opcode - q.condition);
      b.size = copy.size();
      b.built_at = size_t(built.bytes - copy.data());
      const engine::forms::ParsedControl* parsed = engine::forms::Parsed(&q);
      const uint8_t* from = parsed->item->package + parsed->copy_from;
      b.named = q.condition == uintptr_t(copy.data()) && q.opcode == uintptr_t(built.bytes);
      b.copied = copy.size() > b.conditions + own.size() &&
                 Bytes(copy.begin(), copy.begin() + b.conditions + own.size()) ==
                     Bytes(from, from + b.conditions + own.size());
      b.within = built.bytes >= copy.data() && built.bytes + built.size <= copy.data() + copy.size();
      boot::ForEachOrderOption(built.span(),
                               [&](const boot::OrderOption& o) { b.values.push_back(o.value); });
      builds.push_back(b);
    };
    build();
    bench.post.PostMessageBox = efi::kPublished<&NoteMessageBox>;
    ASSERT_EQ(boot::DeleteBootOption(2), EFI_SUCCESS);
    build();
    access_after = engine::forms::EvaluateControlAccess(&q);
    kind_after = frontend::pages::OptionListRowsOf(q);
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_EQ(builds.size(), 2u);
  uint64_t d = boot::DisabledBootOptionNumber();
  EXPECT_EQ(builds[0].values, (std::vector<uint64_t>{1, 2, 3, d}));
  EXPECT_EQ(builds[1].values, (std::vector<uint64_t>{1, 3, d}));
  for (const Build& b : builds) {
    EXPECT_TRUE(b.copied);
    EXPECT_TRUE(b.within);
    EXPECT_TRUE(b.named);
    // The built question starts right after the copied conditions; then room for each entry and the tail.
    EXPECT_EQ(b.built_at, b.conditions);
    EXPECT_EQ(b.size, b.conditions + own_size + b.values.size() * engine::forms::kClonedOptionRoom +
                          engine::forms::kClonedTailRoom);
  }
  EXPECT_EQ(access_after, access_before);
  EXPECT_EQ(kind_after, OptionListRows::BootOrder);
}

// A hidden option is offered like any other, unless hidden options are switched off.
TEST(OptionLists, HiddenOptionsAreLeftOutOnlyWhileTheSwitchIsOn) {
  Bench bench(true);
  std::vector<std::u16string> shown, hiding;
  host::Outcome outcome = bench.Session([&] {
    std::unique_ptr<CFormPage> page = OpenPage(kBootForm);
    const engine::SetupControlRecord* question = FirstListQuestion(*page, OptionListRows::BootOrder);
    ASSERT_NE(question, nullptr);
    const engine::SetupControlRecord& q = *question;
    auto texts = [&](std::vector<std::u16string>& out) {
      std::unique_ptr<gui::Constraints> range = frontend::pages::OptionListRowRange(q, 0);
      for (const auto& option : range->options) out.push_back(option.text);
    };
    texts(shown);
    boot::SetHideHiddenOptions(true);
    texts(hiding);
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"Alpha", u"Beta", u"Gamma", u"Hidden", u"Disabled"}));
  EXPECT_EQ(hiding, (std::vector<std::u16string>{u"Alpha", u"Beta", u"Gamma", u"Disabled"}));
}

// Choosing an option in the delete row removes it from the list and the cached order at once; the frame then
// shows the page afresh, with one place less.
TEST(OptionLists, TheDeleteRowRemovesTheChosenOptionAndThePageIsBuiltAfresh) {
  Bench bench;
  boxes.clear();
  struct {
    std::vector<std::u16string> offered;
    Bytes order;
    uint16_t count = 0;
    size_t rows_after = 0;
    bool option_gone = false;
  } seen;
  host::Outcome outcome = bench.Session([&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    session->frame()->OpenLinkedPage(PageOfForm(kBootForm));
    CFormPage* page = session->frame()->form_page();
    std::vector<size_t> rows = ListRows(*page, OptionListRows::BootDelete);
    ASSERT_EQ(rows.size(), 1u);
    for (const auto& option : OneOf(*page, rows[0])->constraints()->options)
      seen.offered.push_back(option.text);
    const engine::SetupControlRecord& q = *QuestionOf(*page, rows[0]);
    // "Select One" deletes nothing.
    EXPECT_EQ(frontend::pages::CommitOptionListRow(q, 0, Index(0)), EFI_SUCCESS);
    // The deletion says so in the session's message box, noted here instead of waiting for a key.
    efi::Function<efi::Status(const efi::Char16*, const efi::Char16*, uint8_t, uint8_t*)> session_box =
        bench.post.PostMessageBox;
    bench.post.PostMessageBox = efi::kPublished<&NoteMessageBox>;
    EXPECT_EQ(frontend::pages::CommitOptionListRow(q, 0, Index(2)), EFI_SUCCESS);
    bench.post.PostMessageBox = session_box;
    seen.order = CachedOrder();
    EXPECT_EQ(engine::GetCachedVariableBytes(11, 0, sizeof(seen.count), &seen.count, false), EFI_SUCCESS);
    seen.option_gone = boot::FindBootOption(2) == nullptr;
    session->frame()->ValueChanged(page->row_node(rows[0])->record->key);
    session->frame()->OpenLinkedPage(PageOfForm(kBootForm));
    seen.rows_after = ListRows(*session->frame()->form_page(), OptionListRows::BootOrder).size();
    EXPECT_TRUE(bench.m.SavePng("frontend/boot_option_deleted.png"));
    // The change waits for a save: leave without the question that Esc would ask.
    session->gui().application().Quit();
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(seen.offered, (std::vector<std::u16string>{u"Select One", u"Alpha", u"Beta", u"Gamma"}));
  EXPECT_EQ(seen.order, (Bytes{1, 0, 3, 0}));
  EXPECT_EQ(seen.count, 2u);
  EXPECT_TRUE(seen.option_gone);
  EXPECT_EQ(seen.rows_after, 2u);
  EXPECT_EQ(boxes, (std::vector<std::u16string>{u"SUCCESS: Boot Option Deleted Successfully"}));
  // Until a save the option's variable stays in storage.
  EXPECT_TRUE(bench.m.Variable(u"Boot0002", efi::kGlobalVariableGuid).has_value());
}

}  // namespace

// The language question offers the platform's languages, whatever the form lists: the cache holds the choice
// as a place in the platform's list, so the form's own options would name other languages.
TEST(OptionLists, TheLanguageQuestionOffersThePlatformLanguages) {
  constexpr uint16_t kMainForm = 10004;
  Bench bench;
  const char codes[] = "en-US;fr-FR;ja-JP";
  bench.m.SetVariable(u"PlatformLangCodes", efi::kGlobalVariableGuid, Bytes(codes, codes + sizeof(codes)));
  std::vector<std::u16string> offered;
  std::vector<uint64_t> values;
  uint16_t cached = 0xFFFF;
  std::u16string shown;
  efi::Status refused = EFI_SUCCESS;
  host::Outcome outcome = bench.Session([&] {
    engine::BuildLanguageList();
    std::unique_ptr<CFormPage> opened = OpenPage(kMainForm);
    CFormPage& page = *opened;
    std::vector<size_t> rows = ListRows(page, OptionListRows::Language);
    ASSERT_EQ(rows.size(), 1u);
    const engine::SetupControlRecord& q = *QuestionOf(page, rows[0]);
    boot::OrderOptionOpcodes built;
    ASSERT_EQ(boot::BuildLanguageOptions(&q, &built), EFI_SUCCESS);
    boot::ForEachOrderOption(built.span(), [&](const boot::OrderOption& o) { values.push_back(o.value); });
    for (const auto& option : OneOf(page, rows[0])->constraints()->options) offered.push_back(option.text);
    EXPECT_EQ(frontend::pages::CommitOptionListRow(q, 0, Index(2)), EFI_SUCCESS);
    EXPECT_EQ(
        engine::GetCachedVariableBytes(engine::variable_id::kLanguage, 0, sizeof(cached), &cached, false),
        EFI_SUCCESS);
    page.Refresh();
    shown = OneOf(page, rows[0])->text();
    ASSERT_EQ(engine::Languages().count, 3u);
    ASSERT_LT(cached, 3u);
    EXPECT_STREQ(engine::Languages().records[cached].code, "ja-JP");
    refused = frontend::pages::CommitOptionListRow(q, 0, Index(3));
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(offered, (std::vector<std::u16string>{u"English", u"Français", u"日本語"}));
  EXPECT_EQ(values, (std::vector<uint64_t>{0, 1, 2}));
  EXPECT_EQ(cached, 2);
  EXPECT_EQ(shown, u"日本語");
  std::optional<Bytes> lang = bench.m.Variable(u"PlatformLang", efi::kGlobalVariableGuid);
  ASSERT_TRUE(lang.has_value());
  EXPECT_EQ(std::string(lang->begin(), lang->end()).c_str(), std::string("ja-JP"));
  EXPECT_EQ(refused, EFI_INVALID_PARAMETER);
}

namespace {

constexpr uint16_t kLegacyForm = 10019;
constexpr efi::Guid kLegacyDevOrderGuid = efi::MakeGuid("A56074DB-65FE-45F7-BD21-2D2BDD8E9652");
constexpr uint16_t kHddType = 2, kCdRomType = 3;

using host::LegacyGroup;
using host::LegacyLoadOption;

// The board's forms over a Legacy BIOS: a hard-disk option with two disks, a CD-ROM option and a UEFI
// option, booting CD-ROM first. The stored device order has the CD-ROM's group first.
struct LegacyBench : frontend::test::Bench {
  LegacyBench() : frontend::test::Bench({}, true, frontend::test::Forms::Served) {
    m.SetVariable(u"Boot0001", efi::kGlobalVariableGuid, LegacyLoadOption(kHddType, u'H'));
    m.SetVariable(u"Boot0002", efi::kGlobalVariableGuid, LegacyLoadOption(kCdRomType, u'C'));
    m.SetVariable(u"Boot0003", efi::kGlobalVariableGuid, LoadOption(u"Alpha", u"\\a.efi"));
    m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{2, 0, 1, 0, 3, 0});
    bios.AddDevice(kHddType);
    bios.AddDevice(kHddType);
    bios.AddDevice(kCdRomType);
    bios.SetDescription(0, "Disk A", 0xF000, 0x100);
    bios.SetDescription(1, "Disk B", 0xF000, 0x200);
    m.SetVariable(u"LegacyDevOrder", kLegacyDevOrderGuid,
                  host::JoinBytes({LegacyGroup(kCdRomType, {2}), LegacyGroup(kHddType, {0, 1})}));
    EXPECT_EQ(m.Run([] { return host::BindBootOrderLists(); }).status, EFI_SUCCESS);
  }
  ~LegacyBench() { host::ForgetBootOrderLists(); }
  host::LegacyBios& bios = m.Add<host::LegacyBios>(m);
};

std::vector<size_t> LinkRows(const CFormPage& page, uint16_t target) {
  std::vector<size_t> rows;
  for (size_t i = 0; i < page.row_count(); i++)
    if (page.link_target(i) == target) rows.push_back(i);
  return rows;
}

std::u16string PromptOf(const CFormPage& page, size_t row) {
  const frontend::GuiItemNode* prompt = page.row_node(row)->first_child();
  const auto* control = prompt->control();
  const std::vector<uint8_t>& value = control->value();
  return std::u16string(reinterpret_cast<const char16_t*>(value.data()), value.size() / 2).c_str();
}

// The prompt's owner value as the page binds it: its row from 1, the prompt's part above.
constexpr uint64_t PromptOwner(size_t row) { return (uint64_t(1) << 32) | uint64_t(row + 1); }

}  // namespace

// Each legacy group is a link on the Boot page, titled by its device type; following one shows a row per
// device of that group, and a choice there lands on that group's index list inside the legacy device order,
// which the save stores.
TEST(OptionLists, ALegacyGroupsLinkShowsItsDevicesAndAChoiceStoresInItsGroup) {
  LegacyBench bench;
  struct {
    std::vector<std::u16string> links, shown, offered;
    std::vector<uint16_t> offsets;
    Bytes cached;
    uint32_t variable = 0;
    uint32_t function = 0;
  } seen;
  auto shown = [] { return frontend::CurrentSession()->frame()->form_page(); };
  bench.m.Schedule(50'000,
                   [&] { frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kBootForm)); });
  bench.m.Schedule(100'000, [&] {
    std::vector<size_t> links = LinkRows(*shown(), PageOfForm(kLegacyForm));
    for (size_t row : links) seen.links.push_back(PromptOf(*shown(), row));
    EXPECT_TRUE(bench.m.SavePng("frontend/legacy_group_links.png"));
    // The first link is the hard disks' group (the first legacy option of the list).
    if (!links.empty()) shown()->OnControlEvent(PromptOwner(links[0]), gui::owner_event::kChosen, nullptr);
  });
  bench.m.Schedule(150'000, [&] {
    CFormPage* page = shown();
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    std::vector<size_t> rows = ListRows(*page, OptionListRows::BbsOrder);
    EXPECT_TRUE(bench.m.SavePng("frontend/legacy_device_rows.png"));
    session->gui().application().Quit();
    if (page->page() != PageOfForm(kLegacyForm) || rows.size() != 2) return;
    for (size_t row : rows) seen.shown.push_back(OneOf(*page, row)->text());
    for (const auto& option : OneOf(*page, rows[0])->constraints()->options)
      seen.offered.push_back(option.text);

    const engine::SetupControlRecord& q = *QuestionOf(*page, rows[0]);
    if (const engine::SpecialControlRecord* record = boot::GetControlOptions(&q, &seen.variable))
      seen.function = record->function_code;
    // The built question stores inside the group, from its own offset each time it is built.
    for (int build = 0; build < 2; build++) {
      boot::OrderOptionOpcodes built;
      EXPECT_EQ(boot::BuildBbsOrderOptions(&q, 0, &built), EFI_SUCCESS);
      seen.offsets.push_back(platform::ByteReader(built.span()).PeekAt<uint16_t>(10));
    }
    // Disk B first.
    EXPECT_EQ(frontend::pages::CommitOptionListRow(q, 0, Index(1)), EFI_SUCCESS);
    size_t size = 0;
    engine::PoolPtr<uint8_t> image(
        static_cast<uint8_t*>(engine::GetCachedVariableCopy(engine::variable_id::kLegacyDevOrder, &size)));
    if (image) seen.cached.assign(image.get(), image.get() + size);
    // The save of the legacy device order, as a save of the session runs it.
    EXPECT_EQ(boot::SaveLegacyDevOrder(&engine::Ctx().variables.cache[engine::variable_id::kLegacyDevOrder]),
              EFI_SUCCESS);
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(seen.links,
            (std::vector<std::u16string>{u"Hard Drive BBS Priorities", u"CD/DVD ROM Drive BBS Priorities"}));
  EXPECT_EQ(seen.shown, (std::vector<std::u16string>{u"Disk A", u"Disk B"}));
  EXPECT_EQ(seen.offered, (std::vector<std::u16string>{u"Disk A", u"Disk B", u"Disabled"}));
  EXPECT_EQ(seen.function, engine::forms::special_function::kLegacyGroup);
  EXPECT_EQ(seen.variable, engine::variable_id::kLegacyGroupCount);
  // The CD-ROM's group takes bytes 0-7, so the disks' index list starts at byte 14.
  EXPECT_EQ(seen.offsets, (std::vector<uint16_t>{14, 14}));
  const Bytes reordered = host::JoinBytes({LegacyGroup(kCdRomType, {2}), LegacyGroup(kHddType, {1, 0})});
  EXPECT_EQ(seen.cached, reordered);
  EXPECT_EQ(bench.m.Variable(u"LegacyDevOrder", kLegacyDevOrderGuid), reordered);
}

// Without a Legacy BIOS the Boot page has no legacy links, whatever a stored legacy device order holds (here
// a group that announces 0xFFFF bytes and has two), and the order rows count from the condition's variable.
TEST(OptionLists, WithoutALegacyBiosTheBootPageHasNoLegacyLinks) {
  const std::optional<Bytes> stored_orders[] = {std::nullopt, Bytes{2, 0, 0, 0, 0xFF, 0xFF, 0, 0, 1, 0}};
  for (const std::optional<Bytes>& stored : stored_orders) {
    SCOPED_TRACE(stored ? "a malformed legacy device order" : "no legacy device order");
    Bench bench;
    if (stored) bench.m.SetVariable(u"LegacyDevOrder", kLegacyDevOrderGuid, *stored);
    size_t links = 1;
    uint32_t variable = 0;
    const engine::SpecialControlRecord* record = nullptr;
    host::Outcome outcome = bench.Session([&] {
      frontend::CFrontEndSession* session = frontend::CurrentSession();
      CFormPage page(session->gui(), session->geometry(), session->gui().ContentLayer(),
                     PageOfForm(kBootForm), nullptr);
      links = LinkRows(page, PageOfForm(kLegacyForm)).size();
      std::vector<size_t> rows = ListRows(page, OptionListRows::BootOrder);
      ASSERT_FALSE(rows.empty());
      record = boot::GetControlOptions(QuestionOf(page, rows[0]), &variable);
    });
    ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
    EXPECT_EQ(links, 0u);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->function_code, engine::forms::special_function::kBootListItem);
    EXPECT_EQ(variable, 11u);  // the boot option count
  }
}

// An order dragged in the one-page view (a hidden option among the listed ones) is what F10 lists, place by
// place under the Boot page's names, and what the cache holds for the save.
TEST(OptionLists, ADraggedBootOrderIsListedAndHeldAsShown) {
  Bench bench(true);
  // The hidden option stands second: Alpha, Hidden, Beta, Gamma.
  bench.m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0, 4, 0, 2, 0, 3, 0});
  std::vector<std::u16string> lines;
  Bytes cached;
  host::Outcome outcome = bench.Session([&] {
    // Alpha dragged to the bottom: Beta, Gamma, Alpha.
    const uint16_t dragged[] = {2, 3, 1};
    ASSERT_TRUE(frontend::board::PimBootOrder().Hold(dragged));
    ASSERT_TRUE(frontend::board::SavePimBootOrder());
    lines = frontend::BuildChangeLog().lines;
    cached = CachedOrder();
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(cached, (Bytes{2, 0, 4, 0, 3, 0, 1, 0}));
  EXPECT_EQ(lines,
            (std::vector<std::u16string>{u"Boot Option #1 [Alpha]->[Beta]", u"Boot Option #3 [Beta]->[Gamma]",
                                         u"Boot Option #4 [Gamma]->[Alpha]"}));
}

// The boot lists follow the order as the session holds it, before any save: a place disabled on the Boot page
// sends its option behind the others, as the stored order will have it.
TEST(OptionLists, BootListItemsFollowTheCachedOrder) {
  Bench bench;
  std::vector<std::u16string> before, after;
  host::Outcome outcome = bench.Session([&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    CFormPage page(session->gui(), session->geometry(), session->gui().ContentLayer(), PageOfForm(kBootForm),
                   nullptr);
    std::vector<size_t> rows = ListRows(page, OptionListRows::BootOrder);
    ASSERT_FALSE(rows.empty());
    auto names = [](std::vector<std::u16string>& out) {
      for (size_t i = 0; i < 3; i++) {
        const efi::Char16* name = boot::GetBootListItemName(i, boot::ItemOrder::BootOrder);
        out.push_back(name ? reinterpret_cast<const char16_t*>(name) : u"(none)");
      }
    };
    names(before);
    EXPECT_EQ(frontend::pages::CommitOptionListRow(*QuestionOf(page, rows[0]), 0, Index(3)), EFI_SUCCESS);
    names(after);
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(before, (std::vector<std::u16string>{u"Alpha", u"Beta", u"Gamma"}));
  EXPECT_EQ(after, (std::vector<std::u16string>{u"Beta", u"Gamma", u"Alpha"}));
}

namespace {

constexpr uint16_t kExitForm = 10018;

// The Exit page's boot-now rows: the names they show, in order.
std::vector<size_t> BootNowRows(const CFormPage& page) {
  std::vector<size_t> rows;
  for (size_t i = 0; i < page.row_count(); i++)
    if (const auto* q = QuestionOf(page, i); q && engine::forms::IsLinkListTemplate(*q)) rows.push_back(i);
  return rows;
}
std::vector<std::u16string> BootNowNames(const CFormPage& page) {
  std::vector<std::u16string> names;
  for (size_t row : BootNowRows(page)) names.push_back(PromptOf(page, row));
  return names;
}

// The images of the three options, each noting its name when it is started.
std::vector<std::u16string> started;
void RegisterOptionImages(host::Machine& m) {
  started.clear();
  for (const char16_t* name : {u"a", u"b", u"c"}) {
    Bytes path = host::FilePathNode(std::u16string(u"\\") + name + u".efi");
    path.insert(path.end(), {0x7F, 0xFF, 4, 0});
    m.RegisterImage(path, [name](efi::Handle, efi::SystemTable*) {
      started.push_back(name);
      return EFI_SUCCESS;
    });
  }
}

}  // namespace

// The Exit page's Boot Override lists the options in the boot order, leaving out one that is not active;
// choosing a row boots that option, and the page stays.
TEST(OptionLists, BootOverrideRowsBootTheirOwnOption) {
  Bench bench;
  Bytes inactive = LoadOption(u"Beta", u"\\b.efi", 0);
  bench.m.SetVariable(u"Boot0002", efi::kGlobalVariableGuid, inactive);
  EXPECT_EQ(bench.m.Run([] { return boot::BuildOptionLists(); }).status, EFI_SUCCESS);
  RegisterOptionImages(bench.m);
  std::vector<std::u16string> names;
  uint16_t shown_after = 0, exit_page = 0;
  bench.m.Schedule(50'000, [&] {
    exit_page = PageOfForm(kExitForm);
    frontend::CurrentSession()->frame()->OpenLinkedPage(exit_page);
  });
  bench.m.Schedule(100'000, [&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    CFormPage* page = session->frame()->form_page();
    names = BootNowNames(*page);
    EXPECT_TRUE(bench.m.SavePng("frontend/boot_override_rows.png"));
    std::vector<size_t> rows = BootNowRows(*page);
    session->gui().application().Quit();
    ASSERT_EQ(rows.size(), 2u);
    page->OnControlEvent(PromptOwner(rows[1]), gui::owner_event::kChosen, nullptr);
    shown_after = session->frame()->form_page()->page();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"Gamma"}));
  EXPECT_EQ(started, (std::vector<std::u16string>{u"c"}));
  EXPECT_EQ(shown_after, exit_page);
}

// A hidden option has its row while hidden options are shown, and none while the hide switch is on.
TEST(OptionLists, BootOverrideLeavesOutHiddenOptionsWhileTheSwitchIsOn) {
  Bench bench(true);
  std::vector<std::u16string> shown, hiding;
  host::Outcome outcome = bench.Session([&] {
    shown = BootNowNames(*OpenPage(kExitForm));
    boot::SetHideHiddenOptions(true);
    hiding = BootNowNames(*OpenPage(kExitForm));
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"Alpha", u"Beta", u"Gamma", u"Hidden"}));
  EXPECT_EQ(hiding, (std::vector<std::u16string>{u"Alpha", u"Beta", u"Gamma"}));
}

// The rows follow the list: an option deleted on the Boot page is gone from the Exit page when it is shown
// again. The page is the one kept, its list's rows built again under it.
TEST(OptionLists, BootOverrideFollowsADeletedOption) {
  Bench bench;
  std::vector<std::u16string> before, after;
  CFormPage* kept = nullptr;
  host::Outcome outcome = bench.Session([&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    session->frame()->OpenLinkedPage(PageOfForm(kExitForm));
    kept = session->frame()->form_page();
    before = BootNowNames(*session->frame()->form_page());
    session->frame()->OpenLinkedPage(PageOfForm(kBootForm));
    CFormPage* page = session->frame()->form_page();
    std::vector<size_t> rows = ListRows(*page, OptionListRows::BootDelete);
    ASSERT_EQ(rows.size(), 1u);
    efi::Function<efi::Status(const efi::Char16*, const efi::Char16*, uint8_t, uint8_t*)> session_box =
        bench.post.PostMessageBox;
    bench.post.PostMessageBox = efi::kPublished<&NoteMessageBox>;
    EXPECT_EQ(frontend::pages::CommitOptionListRow(*QuestionOf(*page, rows[0]), 0, Index(1)), EFI_SUCCESS);
    bench.post.PostMessageBox = session_box;
    session->frame()->ValueChanged(page->row_node(rows[0])->record->key);
    session->frame()->OpenLinkedPage(PageOfForm(kExitForm));
    EXPECT_EQ(session->frame()->form_page(), kept);
    after = BootNowNames(*session->frame()->form_page());
    session->gui().application().Quit();
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(before, (std::vector<std::u16string>{u"Alpha", u"Beta", u"Gamma"}));
  EXPECT_EQ(after, (std::vector<std::u16string>{u"Beta", u"Gamma"}));
}

namespace {

// A page kept while a boot option goes builds its rows again before it is shown, and only then.
TEST(OptionLists, AKeptPageBuildsItsListRowsAgainWhenItsOptionsChanged) {
  Bench bench;
  host::Outcome outcome = bench.Session([&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    auto page = std::make_unique<CFormPage>(session->gui(), session->geometry(),
                                            session->gui().ContentLayer(), PageOfForm(kBootForm), nullptr);
    EXPECT_FALSE(page->RebuildDynamicNodes());
    ASSERT_EQ(ListRows(*page, OptionListRows::BootOrder).size(), 3u);
    std::vector<size_t> rows = ListRows(*page, OptionListRows::BootDelete);
    ASSERT_EQ(rows.size(), 1u);
    efi::Function<efi::Status(const efi::Char16*, const efi::Char16*, uint8_t, uint8_t*)> session_box =
        bench.post.PostMessageBox;
    bench.post.PostMessageBox = efi::kPublished<&NoteMessageBox>;
    EXPECT_EQ(frontend::pages::CommitOptionListRow(*QuestionOf(*page, rows[0]), 0, Index(2)), EFI_SUCCESS);
    bench.post.PostMessageBox = session_box;
    EXPECT_TRUE(page->RebuildDynamicNodes());
    EXPECT_EQ(ListRows(*page, OptionListRows::BootOrder).size(), 2u);
    EXPECT_FALSE(page->RebuildDynamicNodes());
    page.reset();
    session->gui().application().Quit();
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

// Only the rows of the list that changed are built again: every other row keeps its nodes and widgets, in
// their places on the screen, and the focus stays on the kept row that held it, which still reports as its
// own row.
TEST(OptionLists, AChangedListRebuildsOnlyItsOwnRows) {
  Bench bench;
  host::Outcome outcome = bench.Session([&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    auto page = std::make_unique<CFormPage>(session->gui(), session->geometry(),
                                            session->gui().ContentLayer(), PageOfForm(kBootForm), nullptr);
    std::vector<size_t> order = ListRows(*page, OptionListRows::BootOrder);
    ASSERT_EQ(order.size(), 3u);
    std::vector<const frontend::GuiItemNode*> kept;
    for (size_t i = 0; i < page->row_count(); i++)
      if (std::find(order.begin(), order.end(), i) == order.end()) kept.push_back(page->row_node(i));
    // The focus goes to a row after the list's, whose place in the page moves up.
    size_t focus = order.back() + 1;
    while (focus < page->row_count() && !page->FocusRow(focus)) focus++;
    ASSERT_LT(focus, page->row_count());
    const frontend::GuiItemNode* focused_node = page->row_node(focus);
    gui::CWidget* focused_widget = session->gui().focus().current();
    ASSERT_NE(focused_widget, nullptr);

    std::vector<size_t> rows = ListRows(*page, OptionListRows::BootDelete);
    ASSERT_EQ(rows.size(), 1u);
    efi::Function<efi::Status(const efi::Char16*, const efi::Char16*, uint8_t, uint8_t*)> session_box =
        bench.post.PostMessageBox;
    bench.post.PostMessageBox = efi::kPublished<&NoteMessageBox>;
    EXPECT_EQ(frontend::pages::CommitOptionListRow(*QuestionOf(*page, rows[0]), 0, Index(2)), EFI_SUCCESS);
    bench.post.PostMessageBox = session_box;
    ASSERT_TRUE(page->RebuildDynamicNodes());

    std::vector<size_t> after = ListRows(*page, OptionListRows::BootOrder);
    EXPECT_EQ(after, (std::vector<size_t>{order[0], order[0] + 1}));
    std::vector<const frontend::GuiItemNode*> still;
    for (size_t i = 0; i < page->row_count(); i++)
      if (std::find(after.begin(), after.end(), i) == after.end()) still.push_back(page->row_node(i));
    EXPECT_EQ(still, kept);
    // The rows stand in the page's order, as nodes and on the screen.
    for (size_t i = 0; i + 1 < page->row_count(); i++) {
      EXPECT_EQ(page->row_node(i)->next(), page->row_node(i + 1)) << "row " << i;
      const gui::CWidget* a = page->row_node(i)->container->widget();
      const gui::CWidget* b = page->row_node(i + 1)->container->widget();
      if (a->visible() && b->visible()) {
        EXPECT_LE(a->top(), b->top()) << "row " << i;
      }
    }
    EXPECT_EQ(session->gui().focus().current(), focused_widget);
    EXPECT_EQ(page->row_node(page->focused_row()), focused_node);
    // A key on the kept row reaches that row, in its new place.
    page->FocusRow(page->focused_row());
    EXPECT_EQ(page->row_node(page->focused_row()), focused_node);
    EXPECT_FALSE(page->RebuildDynamicNodes());
    page.reset();
    session->gui().application().Quit();
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

}  // namespace
