// A driver's form with three list links beside the board's forms: one row per health driver, named by its
// health line, one row per controller of the chosen health driver, and one row per dynamic page that the
// board's modules list in setup variable 4, with that page's prompt and help. A row runs its element's
// function with its own index, then opens its page.
#include <cstring>

#include "boot/options/order_options.h"
#include "engine/health/driver_health.h"
#include "tests/engine/health_fakes.h"
#include "tests/frontend/form_page_fixture.h"

namespace form_page_test {
namespace {

using namespace ifr_build;

constexpr efi::Guid kHealthListGuid = efi::MakeGuid("25FF8A4D-457A-499E-9489-8AAA7BF3AE43");
constexpr efi::Guid kDynamicListGuid = efi::MakeGuid("5CD78C7E-2252-40BF-BE9A-5A04851A4BD7");
constexpr efi::Guid kControllerListGuid = efi::MakeGuid("ADC6BC3D-F72E-435A-82D9-DA269E470A40");
constexpr uint16_t kHealthStore = 1, kDynamicStore = 2, kControllerStore = 3;
constexpr uint16_t kHealthCount = 0x10, kDynamicCount = 0x11, kControllerCount = 0x12, kHealthLinks = 0x20,
                   kDynamicLinks = 0x21, kControllerLinks = 0x22;
constexpr uint16_t kListForm = 1, kHealthForm = 2, kDynamicForm = 3;
// Strings 5 to 8: the two dynamic pages' prompts and helps.
constexpr uint16_t kPageAPrompt = 5, kPageAHelp = 6, kPageBPrompt = 7, kPageBHelp = 8;

// An EFI variable store of the given GUID: its count selects the links of the list of that GUID.
Bytes ListStore(uint16_t id, const efi::Guid& guid, std::u16string_view name) {
  Bytes p = U16(id);
  PutGuid(p, guid);
  hii_test::Put32(p, 7);
  Append(p, U16(2));
  for (char16_t c : name) p.push_back(uint8_t(c));
  p.push_back(0);
  return Op_(Op::VarStoreEfi, p);
}
Bytes Ref(uint16_t qid, uint16_t form) { return Op_(Op::Ref, Cat({Header(qid, 0, 0), U16(form)})); }
Bytes ListLink(uint16_t count_question, uint16_t qid, uint16_t form) {
  return Condition(Op::SuppressIf, EqIdVal(count_question, 0xFFFF), Ref(qid, form));
}

hii_test::Bytes DriverForms() {
  hii_test::Bytes strings = hii_test::Strings(
      "en-US", {hii_test::Ucs2(u"Lists"), hii_test::Ucs2(u"Lists"), hii_test::Ucs2(u"Template"),
                hii_test::Ucs2(u"Template help"), hii_test::Ucs2(u"Page A"), hii_test::Ucs2(u"About A"),
                hii_test::Ucs2(u"Page B"), hii_test::Ucs2(u"About B"), hii_test::EndBlock()});
  hii_test::Bytes forms = Package(
      {FormSet(engine::forms::kPlatformSetupClassGuid),
       ListStore(kHealthStore, kHealthListGuid, u"HealthList"),
       ListStore(kDynamicStore, kDynamicListGuid, u"PageList"),
       ListStore(kControllerStore, kControllerListGuid, u"ControllerList"),
       Form(kListForm, Cat({Numeric(kHealthCount, kHealthStore, 0), Numeric(kDynamicCount, kDynamicStore, 0),
                            Numeric(kControllerCount, kControllerStore, 0),
                            ListLink(kHealthCount, kHealthLinks, kHealthForm),
                            ListLink(kDynamicCount, kDynamicLinks, kDynamicForm),
                            ListLink(kControllerCount, kControllerLinks, kHealthForm)})),
       Form(kHealthForm, Numeric(0x30, kHealthStore, 1)), Form(kDynamicForm, Numeric(0x31, kDynamicStore, 1)),
       End()});
  return hii_test::List({strings, forms});
}

// The driver of the list form: it notes the changes it hears.
struct Heard {
  uint16_t question;
  uint64_t value;
};
std::vector<Heard> heard;
efi::Status Callback(const efi::HiiConfigAccess*, uint64_t action, efi::QuestionId question, uint8_t,
                     efi::IfrTypeValue* value, uint64_t*) {
  if (action == efi::browser_action::kChanged) heard.push_back({question, value->u64});
  return EFI_SUCCESS;
}
efi::Status NoConfig(const efi::HiiConfigAccess*, const efi::Char16*, efi::Char16**, efi::Char16**) {
  return EFI_UNSUPPORTED;
}
efi::Status NoRoute(const efi::HiiConfigAccess*, const efi::Char16*, efi::Char16**) {
  return EFI_UNSUPPORTED;
}
efi::HiiConfigAccess access{efi::kPublished<&NoConfig>, efi::kPublished<&NoRoute>,
                            efi::kPublished<&Callback>};

struct ListBench : Bench {
  ListBench() {
    heard.clear();
    m.SetVariable(u"HealthList", kHealthListGuid, Bytes{2, 0});
    m.SetVariable(u"PageList", kDynamicListGuid, Bytes{2, 0});
    m.SetVariable(u"ControllerList", kControllerListGuid, Bytes{1, 0});
    static uint8_t disk_interface;
    health_fakes::disk = m.Install(nullptr, health_fakes::kDummyProtocol, &disk_interface);
    efi::Handle demo = m.Install(nullptr, efi::kDriverHealthProtocolGuid, &health_fakes::demo_health);
    m.Install(demo, efi::kComponentName2ProtocolGuid, &health_fakes::demo_names);
    m.Install(nullptr, efi::kDriverHealthProtocolGuid, &health_fakes::quiet_health);
    efi::Handle owner = m.Install(nullptr, efi::kHiiConfigAccessProtocolGuid, &access);
    efi::HiiDatabase* db = engine::Hii().database;
    EXPECT_EQ(db->NewPackageList(db, hii_test::AsList(list_forms), owner, &package), EFI_SUCCESS);
  }
  // Setup variable 4 as the board's modules fill it: both pages live in the list form's package.
  void ListDynamicPages() const {
    Bytes pages{2, 0, 0, 0};
    for (auto [prompt, help] : {std::pair{kPageAPrompt, kPageAHelp}, std::pair{kPageBPrompt, kPageBHelp}}) {
      uint64_t handle = uint64_t(uintptr_t(package));
      for (size_t i = 0; i < sizeof(handle); i++) pages.push_back(uint8_t(handle >> (8 * i)));
      Append(pages, U16(prompt));
      Append(pages, U16(help));
    }
    EXPECT_EQ(engine::ReplaceCachedVariable(engine::variable_id::kDynamicPages, pages.data(), pages.size()),
              EFI_SUCCESS);
  }
  hii_test::Bytes list_forms = DriverForms();
  efi::HiiHandle package = nullptr;
};

// The dynamic pages' special record with the flag that announces the list to its driver.
void AnnounceDynamicPages() {
  const auto& specials = engine::Tables().specials;
  for (uint32_t i = 0; i < specials.Count(); i++)
    if (engine::SpecialControlRecord* special = specials.At(i); special && special->guid == kDynamicListGuid)
      special->flags |= engine::special_flag::kAnnounceList;
}

// The rows of the list question `qid`: their prompts and helps.
struct ListRow {
  size_t row;
  std::u16string prompt, help;
};
std::vector<ListRow> RowsOfList(const CFormPage& page, uint16_t qid) {
  std::vector<ListRow> rows;
  for (size_t i = 0; i < page.row_count(); i++) {
    const auto* q = frontend::pages::FindQuestion(page.row_node(i)->record->key);
    if (!q || q->question_id != qid) continue;
    auto* button = ControlOf<gui::CPushButtonContainer>(page.row_node(i)->first_child());
    rows.push_back({i, button ? std::u16string(button->label()->text()) : u"?", page.help(i)});
  }
  return rows;
}

constexpr uint64_t PromptOwner(size_t row) { return (uint64_t(1) << 32) | uint64_t(row + 1); }

uint64_t ControllerCount(host::Machine& m) {
  auto v = m.Variable(engine::kDrvHealthCtrlCntName, engine::kDrvHealthCtrlCntGuid);
  uint64_t n = ~0ull;
  if (v && v->size() == sizeof(n)) std::memcpy(&n, v->data(), sizeof(n));
  return n;
}

TEST(ListLinks, HealthDriversAreListedByTheirLinesAndARowCountsItsControllers) {
  ListBench bench;
  std::vector<ListRow> rows;
  uint16_t opened = 0, health_page = 0;
  host::Outcome outcome = bench.Session([&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    health_page = PageOfPackageForm(bench.package, kHealthForm);
    session->frame()->OpenLinkedPage(PageOfPackageForm(bench.package, kListForm));
    CFormPage* page = session->frame()->form_page();
    rows = RowsOfList(*page, kHealthLinks);
    EXPECT_TRUE(bench.m.SavePng("frontend/list_links.png"));
    ASSERT_EQ(rows.size(), 2u);
    page->OnControlEvent(PromptOwner(rows[0].row), gui::owner_event::kChosen, nullptr);
    opened = session->frame()->form_page()->page();
    session->gui().application().Quit();
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].prompt, u"Demo     Reconnect Required");
  EXPECT_EQ(rows[1].prompt.rfind(u"Driver At Handle ", 0), 0u);
  EXPECT_EQ(rows[0].help, u"Template help");
  // Demo's row made it the driver whose controllers are listed: the one that needs the reconnect.
  EXPECT_EQ(ControllerCount(bench.m), 1u);
  EXPECT_EQ(opened, health_page);
}

// The dynamic pages' record asks that their driver hear of the list first (question 0xFFFE); the driver of
// a chosen page hears its index.
TEST(ListLinks, DynamicPagesShowTheirOwnTextsAndTheirDriverHearsTheChoice) {
  ListBench bench;
  std::vector<ListRow> rows;
  uint16_t opened = 0, dynamic_page = 0;
  host::Outcome outcome = bench.Session([&] {
    bench.ListDynamicPages();
    AnnounceDynamicPages();
    dynamic_page = PageOfPackageForm(bench.package, kDynamicForm);
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    session->frame()->OpenLinkedPage(PageOfPackageForm(bench.package, kListForm));
    CFormPage* page = session->frame()->form_page();
    rows = RowsOfList(*page, kDynamicLinks);
    ASSERT_EQ(rows.size(), 2u);
    page->OnControlEvent(PromptOwner(rows[1].row), gui::owner_event::kChosen, nullptr);
    opened = session->frame()->form_page()->page();
    session->gui().application().Quit();
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].prompt, u"Page A");
  EXPECT_EQ(rows[0].help, u"About A");
  EXPECT_EQ(rows[1].prompt, u"Page B");
  EXPECT_EQ(rows[1].help, u"About B");
  // (The page is built again when the session's Esc brings it back.)
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[0].question, 0xFFFE);
  EXPECT_EQ(heard[1].question, kDynamicLinks);
  EXPECT_EQ(heard[1].value, 1u);
  EXPECT_EQ(opened, dynamic_page);
}

// A third health driver whose disk asks to be configured, in a form set of its own.
constexpr uint16_t kConfigForm = 7;
efi::Handle config_disk = nullptr;
efi::HiiHandle config_forms = nullptr;
efi::Status ConfigureStatus(const efi::DriverHealth*, efi::Handle controller, efi::Handle child,
                            efi::DriverHealthStatus* status, efi::DriverHealthHiiMessage** messages,
                            efi::HiiHandle* form) {
  if (controller && (controller != config_disk || child)) return EFI_UNSUPPORTED;
  *status = controller ? efi::DriverHealthStatus::ConfigurationRequired : efi::DriverHealthStatus::Healthy;
  if (messages) *messages = nullptr;
  if (form) *form = controller ? config_forms : nullptr;
  return EFI_SUCCESS;
}
efi::DriverHealth configure_health{efi::kPublished<&ConfigureStatus>,
                                   efi::kPublished<&health_fakes::NoRepair>};

hii_test::Bytes ConfigForms() {
  hii_test::Bytes strings = hii_test::Strings("en-US", {hii_test::Ucs2(u"Disk setup"), hii_test::EndBlock()});
  hii_test::Bytes forms = Package({FormSet(engine::forms::kPlatformSetupClassGuid),
                                   ListStore(1, kControllerListGuid, u"DiskConfig"),
                                   Form(kConfigForm, Numeric(0x40, 1, 0)), End()});
  efi::Guid guid = hii_test::kListGuid;
  guid.data1 += 7;
  forms[sizeof(efi::HiiPackageHeader) + 2] += 7;
  return hii_test::List({strings, forms}, true, 0, guid);
}

// A controller that asks to be configured makes the first page of its driver's form set the row's page:
// the row opens it, one level below the list's page.
TEST(ListLinks, AControllerThatAsksToBeConfiguredOpensItsDriversForm) {
  ListBench bench;
  static uint8_t disk_interface;
  config_disk = bench.m.Install(nullptr, health_fakes::kDummyProtocol, &disk_interface);
  bench.m.Install(nullptr, efi::kDriverHealthProtocolGuid, &configure_health);
  hii_test::Bytes config = ConfigForms();
  efi::HiiDatabase* db = engine::Hii().database;
  ASSERT_EQ(db->NewPackageList(db, hii_test::AsList(config), nullptr, &config_forms), EFI_SUCCESS);
  std::vector<ListRow> rows;
  uint16_t opened = 0, config_page = 0, list_page = 0, parent = 0;
  host::Outcome outcome = bench.Session([&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    config_page = PageOfPackageForm(config_forms, kConfigForm);
    list_page = PageOfPackageForm(bench.package, kListForm);
    // The third health driver is the one whose controllers are listed.
    ASSERT_EQ(engine::UpdateDrvHealthCtrlCnt(2), EFI_SUCCESS);
    session->frame()->OpenLinkedPage(list_page);
    CFormPage* page = session->frame()->form_page();
    rows = RowsOfList(*page, kControllerLinks);
    ASSERT_EQ(rows.size(), 1u);
    page->OnControlEvent(PromptOwner(rows[0].row), gui::owner_event::kChosen, nullptr);
    opened = session->frame()->form_page()->page();
    parent = engine::forms::Page(config_page)->record.parent_page;
    session->gui().application().Quit();
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].prompt.find(u"Configuration Required"), std::u16string::npos);
  EXPECT_EQ(opened, config_page);
  EXPECT_EQ(parent, list_page);
}

// A list that grows while setup runs (a third health driver, counted by its list's variable) has its new row
// when the page is shown again.
TEST(ListLinks, APageShownAgainFollowsAListThatGrew) {
  ListBench bench;
  size_t before = 0, after = 0;
  host::Outcome outcome = bench.Session([&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    uint16_t list_page = PageOfPackageForm(bench.package, kListForm);
    session->frame()->OpenLinkedPage(list_page);
    CFormPage* page = session->frame()->form_page();
    std::vector<ListRow> rows = RowsOfList(*page, kHealthLinks);
    before = rows.size();
    ASSERT_FALSE(rows.empty());
    bench.m.Install(nullptr, efi::kDriverHealthProtocolGuid, &health_fakes::quiet_health);
    uint32_t variable = 0;
    ASSERT_NE(boot::GetControlOptions(&QuestionOf(*page, rows[0].row), &variable), nullptr);
    uint16_t three = 3;
    ASSERT_EQ(engine::SetCachedVariableBytes(variable, 0, sizeof(three), &three), EFI_SUCCESS);
    session->frame()->OpenLinkedPage(PageOfForm(kMainForm));
    session->frame()->OpenLinkedPage(list_page);
    after = RowsOfList(*session->frame()->form_page(), kHealthLinks).size();
    session->gui().application().Quit();
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(before, 2u);
  EXPECT_EQ(after, 3u);
}

// A driver's link that asks for callbacks: the driver hears CHANGING alone, and its answer decides whether
// the link's page opens. An error keeps the page the link is on, but for EFI_NOT_FOUND, which drivers answer
// for a link they leave to the browser (the platform's iSCSI forms do, for their attempt pages).
constexpr uint16_t kLinkForm = 1, kLinkTarget = 2, kCallbackLink = 0x50;
std::vector<uint64_t> link_actions;
efi::Status link_answer = EFI_SUCCESS;
efi::Status AnswerLink(const efi::HiiConfigAccess*, uint64_t action, efi::QuestionId question, uint8_t,
                       efi::IfrTypeValue*, uint64_t*) {
  if (question != kCallbackLink) return EFI_UNSUPPORTED;
  if (action == efi::browser_action::kChanging || action == efi::browser_action::kChanged)
    link_actions.push_back(action);
  return action == efi::browser_action::kChanging ? link_answer : EFI_SUCCESS;
}
efi::HiiConfigAccess link_access{efi::kPublished<&NoConfig>, efi::kPublished<&NoRoute>,
                                 efi::kPublished<&AnswerLink>};

TEST(ListLinks, ALinkWithACallbackHearsChangingAndOpensItsPageUnlessItsDriverRefuses) {
  constexpr uint8_t kCallbackFlag = 0x04;
  hii_test::Bytes strings = hii_test::Strings(
      "en-US", {hii_test::Ucs2(u"Links"), hii_test::Ucs2(u"Links"), hii_test::Ucs2(u"Go on"),
                hii_test::Ucs2(u"Go on help"), hii_test::EndBlock()});
  hii_test::Bytes forms = Package(
      {FormSet(engine::forms::kPlatformSetupClassGuid),
       Form(kLinkForm, Op_(Op::Ref, Cat({Header(kCallbackLink, 0, 0, kCallbackFlag), U16(kLinkTarget)}))),
       Form(kLinkTarget, Numeric(0x51, 0, 0)), End()});
  hii_test::Bytes list = hii_test::List({strings, forms});
  const struct {
    efi::Status answer;
    bool opens;
  } kCases[] = {
      {EFI_SUCCESS, true}, {EFI_UNSUPPORTED, true}, {EFI_NOT_FOUND, true}, {EFI_ACCESS_DENIED, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "answer " << std::hex << uint64_t(c.answer));
    Bench bench;
    link_actions.clear();
    link_answer = c.answer;
    efi::Handle owner = bench.m.Install(nullptr, efi::kHiiConfigAccessProtocolGuid, &link_access);
    efi::HiiDatabase* db = engine::Hii().database;
    efi::HiiHandle package = nullptr;
    ASSERT_EQ(db->NewPackageList(db, hii_test::AsList(list), owner, &package), EFI_SUCCESS);
    uint16_t from = 0, shown = 0;
    bench.m.Schedule(50'000, [&] {
      frontend::CFrontEndSession* session = frontend::CurrentSession();
      from = PageOfPackageForm(package, kLinkForm);
      session->frame()->OpenLinkedPage(from);
      CFormPage* page = session->frame()->form_page();
      std::vector<ListRow> rows = RowsOfList(*page, kCallbackLink);
      ASSERT_EQ(rows.size(), 1u);
      page->OnControlEvent(PromptOwner(rows[0].row), gui::owner_event::kChosen, nullptr);
      shown = session->frame()->form_page()->page();
      session->gui().application().Quit();
    });
    host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
    ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
    EXPECT_EQ(link_actions, std::vector<uint64_t>{efi::browser_action::kChanging});
    EXPECT_EQ(shown == from, !c.opens);
    EXPECT_NE(shown, 0);
  }
}

}  // namespace
}  // namespace form_page_test
