// The widget factory and the redraw levels: the class each layout type makes, where a tree's widgets go,
// how bound controls are enabled and filled, and what each level renews.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "frontend/pages/item_values.h"
#include "frontend/session.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_types.h"
#include "frontend/tree/widget_factory.h"
#include "gui/controls/choice/one_of_container.h"
#include "gui/controls/choice/option_button_item_container.h"
#include "gui/controls/choice/option_list_container.h"
#include "gui/controls/choice/toggle_switch_container.h"
#include "gui/controls/display/caption_container.h"
#include "gui/controls/display/caption_picture_container.h"
#include "gui/controls/display/clock_container.h"
#include "gui/controls/display/gauge_container.h"
#include "gui/controls/display/image_button_container.h"
#include "gui/controls/display/picture_container.h"
#include "gui/controls/display/progress_bar_container.h"
#include "gui/controls/display/separator_container.h"
#include "gui/controls/display/slideshow_container.h"
#include "gui/controls/display/spinner_container.h"
#include "gui/controls/entry/action_item_container.h"
#include "gui/controls/entry/date_container.h"
#include "gui/controls/entry/edit_box_container.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/controls/entry/time_container.h"
#include "gui/controls/frames/popup_container.h"
#include "gui/controls/graph/curve_chart_container.h"
#include "gui/controls/graph/fan_curve_container.h"
#include "gui/toolkit/containers/control_row_container.h"
#include "gui/toolkit/containers/flow_container.h"
#include "gui/toolkit/containers/horizontal_list_container.h"
#include "gui/toolkit/containers/page_container.h"
#include "gui/toolkit/containers/scroll_stack_container.h"
#include "gui/toolkit/containers/slide_panel_container.h"
#include "gui/toolkit/containers/tree_node_container.h"
#include "gui/toolkit/containers/vertical_list_container.h"
#include "gui/toolkit/containers/vorn_setup_page_container.h"
#include "gui/toolkit/core/widget.h"
#include "resources/string_ids.h"
#include "tests/frontend/bench.h"

namespace frontend {
namespace {

namespace it = item_type;
using engine::forms::ControlType;

// Without RTTI a container's class is told by its table of virtual functions: two objects of the same most
// derived class share it.
const void* ClassOf(const gui::CContainer* c) {
  // The pointer to that table is taken to be the first word of the object, which holds where a
  // polymorphic base sits at offset zero, as in the usual C++ ABIs. The value is good for
  // comparing and nothing else; it is never followed. A null container gives null, so it matches
  // no real class.
  return c ? *reinterpret_cast<const void* const*>(c) : nullptr;
}

// Makes a node that stands alone, with no parent and no widgets. The record gets a plain static
// payload whatever the tag, so a Setup node made here still needs its key set before it is shown.
// The caller owns the node and detaches its widgets before letting it go.
std::unique_ptr<GuiItemNode> Node(LayoutType layout, ItemTag tag = ItemTag::Static, uint32_t type = it::kText,
                                  uint32_t value_type = 0) {
  auto node = std::make_unique<GuiItemNode>();
  node->layout = layout;
  node->value_type = value_type;
  node->record = std::make_unique<GuiItemRecord>();
  node->record->tag = tag;
  node->record->item_type = type;
  node->record->payload = std::make_unique<StaticItemPayload>();
  return node;
}

// The plain pointer is taken before the move, because afterwards `child` is empty. It stays good
// for as long as the parent keeps the child, so tests may hold it next to the root.
GuiItemNode* Add(GuiItemNode& parent, std::unique_ptr<GuiItemNode> child) {
  GuiItemNode* at = child.get();
  AppendChildNode(parent, std::move(child));
  return at;
}

// The key of the first question of the board's forms that `match` takes.
ItemKey FindKey(const std::function<bool(const engine::SetupControlRecord&)>& match) {
  // Page numbers start at 1: number 0 stands for no page, as `parent_page` uses it further down.
  // Pages without a control table are passed over, and so are empty control slots and questions
  // whose HII handle is no longer live, so `match` never sees a null or stale question.
  for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
    const engine::forms::ParsedPage* page = engine::forms::Page(p);
    if (!page || !page->controls) continue;
    for (uint32_t i = 0; i < page->record.control_count; i++)
      if (const engine::SetupControlRecord* q = page->controls[i];
          q && engine::forms::IsLiveHandle(q->hii_handle) && match(*q))
        return pages::KeyOf(uint16_t(p), i, *q);
  }
  // This marks the test as failed but does not stop it: the caller goes on with an empty key.
  ADD_FAILURE() << "no such question";
  return {};
}

// The type shares its field with other bits, so it has to be masked before it is compared with a
// ControlType.
ControlType TypeOf(const engine::SetupControlRecord& q) {
  return ControlType(q.control_type & engine::forms::kControlTypeMask);
}
// The type is captured by value, so the predicate may outlive this call inside the std::function
// that FindKey takes.
auto OfType(ControlType type) {
  return [type](const engine::SetupControlRecord& q) { return TypeOf(q) == type; };
}

// Runs `check` inside a session of the board's forms.
void InSession(const std::function<void()>& check) {
  // Each call has a bench and a session of its own. A failed ASSERT inside `check` returns from
  // that lambda alone, so the session can still end normally and the outcome below says nothing
  // about the checks themselves.
  test::Bench bench;
  host::Outcome outcome = bench.Session(check);
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

// For each layout type the factory's container is compared with one built directly from the class
// expected of it. The table is the full contract of the test: a new layout type is not covered
// until it gets a row here.
TEST(WidgetFactory, EachLayoutTypeMakesItsClassOrNone) {
  InSession([] {
    TreeHost& host = CurrentTreeHost();
    gui::CWidget* parent = host.content_layer;
    ASSERT_NE(parent, nullptr);
    using Make = gui::CContainer* (*)(gui::CWidget*);
    // `make` is a plain function pointer, so the lambdas in the table must not capture anything;
    // the parent comes in as their argument.
    struct Case {
      LayoutType layout;
      Make make;  // null: no container
    };
    // BareWidget, NoWidget and None are real layout types that give no container. The last two
    // rows are bare numbers cast to the type, and they must give none either instead of falling
    // into some default class.
    const Case cases[] = {
        {LayoutType::Caption,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CCaptionContainer(p); }},
        {LayoutType::PushButton,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CPushButtonContainer(p); }},
        {LayoutType::ToggleSwitch,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CToggleSwitchContainer(p); }},
        {LayoutType::OptionList,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::COptionListContainer(p); }},
        {LayoutType::Picture,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CPictureContainer(p); }},
        {LayoutType::EditBox,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CEditBoxContainer(p); }},
        {LayoutType::BareWidget, nullptr},
        {LayoutType::OneOf, [](gui::CWidget* p) -> gui::CContainer* { return new gui::COneOfContainer(p); }},
        {LayoutType::Gauge, [](gui::CWidget* p) -> gui::CContainer* { return new gui::CGaugeContainer(p); }},
        {LayoutType::Date, [](gui::CWidget* p) -> gui::CContainer* { return new gui::CDateContainer(p); }},
        {LayoutType::Time, [](gui::CWidget* p) -> gui::CContainer* { return new gui::CTimeContainer(p); }},
        {LayoutType::ProgressBar,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CProgressBarContainer(p); }},
        {LayoutType::OptionButtonItem,
         [](gui::CWidget* p) -> gui::CContainer* {
           // This constructor also wants a width. The parent's is as good as any here, since only
           // the class of the result is compared.
           return new gui::COptionButtonItemContainer(p, p->width());
         }},
        {LayoutType::NoWidget, nullptr},
        {LayoutType::Clock, [](gui::CWidget* p) -> gui::CContainer* { return new gui::CClockContainer(p); }},
        {LayoutType::CurveChart,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CCurveChartContainer(p); }},
        {LayoutType::CaptionPicture,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CCaptionPictureContainer(p); }},
        {LayoutType::Separator,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CSeparatorContainer(p); }},
        {LayoutType::Spinner,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CSpinnerContainer(p); }},
        {LayoutType::SlideShow,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CSlideShowContainer(p); }},
        {LayoutType::ImageButton,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CImageButtonContainer(p); }},
        {LayoutType::ActionItem,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CActionItemContainer(p); }},
        {LayoutType::Page, [](gui::CWidget* p) -> gui::CContainer* { return new gui::CPageContainer(p); }},
        {LayoutType::VerticalList,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CVerticalListContainer(p); }},
        {LayoutType::HorizontalList,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CHorizontalListContainer(p); }},
        {LayoutType::ControlRow,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CControlRowContainer(p); }},
        {LayoutType::SlidePanel,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CSlidePanelContainer(p); }},
        {LayoutType::Flow, [](gui::CWidget* p) -> gui::CContainer* { return new gui::CFlowContainer(p); }},
        {LayoutType::ScrollStack,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CScrollStackContainer(p); }},
        {LayoutType::TreeNode,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CTreeNodeContainer(p); }},
        {LayoutType::FanCurve,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CFanCurveContainer(p); }},
        {LayoutType::Popup, [](gui::CWidget* p) -> gui::CContainer* { return new gui::CPopupContainer(p); }},
        {LayoutType::SetupPage,
         [](gui::CWidget* p) -> gui::CContainer* { return new gui::CVornSetupPageContainer(p); }},
        {LayoutType::None, nullptr},
        {LayoutType(1023), nullptr},
        {LayoutType(2012), nullptr},
    };
    for (const Case& c : cases) {
      auto node = Node(c.layout);
      // Counted before the factory runs, so that a type without a container is also shown to leave
      // no stray widget under the parent.
      size_t children = parent->children().size();
      gui::CRefPtr<gui::CContainer> made(CreateContainerForNode(host, *node, parent));
      if (!c.make) {
        EXPECT_EQ(made.get(), nullptr) << uint32_t(c.layout);
        EXPECT_EQ(parent->children().size(), children) << uint32_t(c.layout);
        continue;
      }
      ASSERT_NE(made.get(), nullptr) << uint32_t(c.layout);
      // Built after the null cases have left the loop, and kept alive together with `made`,
      // because ClassOf reads from both objects.
      gui::CRefPtr<gui::CContainer> expected(c.make(parent));
      EXPECT_EQ(ClassOf(made.get()), ClassOf(expected.get())) << uint32_t(c.layout);
      // The widget tree holds the made container: our reference and the widget's are all there are.
      EXPECT_EQ(made->widget()->parent(), parent);
      EXPECT_EQ(made->references(), 2) << uint32_t(c.layout);
      // Both widgets hang under the session's own content layer, which outlives this loop. Taken
      // out here, they do not pile up there, and the references that end with the iteration are
      // not outlived by the tree's.
      expected->widget()->RemoveFromParent();
      made->widget()->RemoveFromParent();
    }
  });
}

// The curve chart and the setup page share the page's tick interface: registered with the timer manager, the
// container reports owner event 23 at each of its ticks.
TEST(WidgetFactory, TheCurveChartAndTheSetupPageTickAsThePageDoes) {
  InSession([] {
    TreeHost& host = CurrentTreeHost();
    // Keeps the event codes in the order they arrive and drops the owner value and the data. It is
    // declared before the container references, so it is destroyed after them and the containers
    // never point to a dead owner.
    struct Owner final : gui::IControlOwner {
      std::vector<uint32_t> events;
      void OnControlEvent(uint64_t, uint32_t code, const void*) override { events.push_back(code); }
    } owner;
    auto chart_node = Node(LayoutType::CurveChart);
    auto page_node = Node(LayoutType::SetupPage);
    gui::CRefPtr<gui::CContainer> chart(CreateContainerForNode(host, *chart_node, host.content_layer));
    gui::CRefPtr<gui::CContainer> page(CreateContainerForNode(host, *page_node, host.content_layer));
    ASSERT_NE(chart.get(), nullptr);
    ASSERT_NE(page.get(), nullptr);
    // There is no RTTI to check these casts. They rest on the layout types given to the two nodes
    // above, whose classes the previous test proves.
    auto* chart_control = static_cast<gui::CCurveChartContainer*>(chart.get());
    auto* page_control = static_cast<gui::CVornSetupPageContainer*>(page.get());
    for (gui::CControlContainer* c : {static_cast<gui::CControlContainer*>(chart_control),
                                      static_cast<gui::CControlContainer*>(page_control)}) {
      // The containers were created but not shown through ShowTree, so the test supplies the
      // owner, the owner value and the enabled state itself.
      c->SetOwner(&owner);
      c->SetOwnerValue(1);
      c->Enable(true);
    }
    gui::CTimerManager& timers = host.gui->timers();
    gui::TimerId chart_timer = timers.AddCallbackTimer(chart_control, 1);
    gui::TimerId page_timer = timers.AddCallbackTimer(page_control, 1);
    ASSERT_NE(chart_timer, gui::kNoTimer);
    // Both timers were added with 1 and are due at this first tick, so one call must bring exactly
    // two events, one from each container. A container that did not report, or reported twice,
    // would change the length of the list.
    timers.Tick();
    EXPECT_EQ(owner.events,
              (std::vector<uint32_t>{gui::CPageContainer::kTimerEvent, gui::CPageContainer::kTimerEvent}));
    // The manager was handed plain pointers to the two containers, so the timers are cancelled
    // while both still exist.
    timers.Cancel(chart_timer);
    timers.Cancel(page_timer);
    chart->widget()->RemoveFromParent();
    page->widget()->RemoveFromParent();
  });
}

TEST(WidgetFactory, ABareRootTakesItsCaptionsDirectlyAndPagesAreTaggedWithTheirRecord) {
  InSession([] {
    TreeHost& host = CurrentTreeHost();
    auto root = Node(LayoutType::BareWidget);
    // The root has the flag while its first caption does not. The first caption ends up without an
    // owner below, which shows that children do not inherit the flag.
    root->has_callback = true;
    GuiItemNode* first = Add(*root, Node(LayoutType::Caption));
    GuiItemNode* second = Add(*root, Node(LayoutType::Caption));
    second->has_callback = true;
    ShowTree(host, *root);
    ASSERT_NE(root->bare_widget.get(), nullptr);
    // A bare root is not put under the content layer as a page is: it is a loose widget that takes
    // the size of the screen geometry.
    EXPECT_EQ(root->bare_widget->parent(), nullptr);
    EXPECT_EQ(root->bare_widget->width(), int32_t(host.geometry.width));
    EXPECT_EQ(root->bare_widget->height(), int32_t(host.geometry.height));
    EXPECT_EQ(root->container.get(), nullptr);
    ASSERT_NE(first->control(), nullptr);
    EXPECT_EQ(first->control()->widget()->parent(), root->bare_widget.get());
    EXPECT_EQ(second->control()->widget()->parent(), root->bare_widget.get());
    // The owner value comes from the record and is set even on the caption that has no owner to
    // report to.
    EXPECT_EQ(first->control()->OwnerValue(), OwnerValueOf(*first->record));
    // Only a node with has-callback reports to the handler.
    EXPECT_EQ(first->control()->owner(), nullptr);
    EXPECT_EQ(second->control()->owner(), host.owner);
    // Detaching drops the children's containers and empties the bare widget, but the node keeps
    // the bare widget itself, which is why it can still be read on the next line.
    DetachTreeWidgets(*root);
    EXPECT_EQ(root->bare_widget->children().size(), 0u);
    EXPECT_EQ(first->container.get(), nullptr);

    // A page, a popup and a setup page are found by the low half of their record's address; a page's
    // children go into the container's child host (a list's content).
    for (LayoutType page : {LayoutType::Page, LayoutType::Popup, LayoutType::SetupPage}) {
      auto tree = Node(page);
      GuiItemNode* list = Add(*tree, Node(LayoutType::VerticalList));
      GuiItemNode* caption = Add(*list, Node(LayoutType::Caption));
      ShowTree(host, *tree);
      ASSERT_NE(tree->control(), nullptr);
      EXPECT_EQ(tree->control()->widget()->parent(), host.content_layer);
      // Both sides are cut to 32 bits. A record at 0x7F1234567890, for example, gives the id
      // 0x34567890, so a lookup by id must cut the address the same way.
      EXPECT_EQ(uint32_t(tree->control()->widget()->id()),
                uint32_t(reinterpret_cast<uintptr_t>(tree->record.get())));
      auto* vertical = static_cast<gui::CVerticalListContainer*>(list->control());
      EXPECT_EQ(caption->control()->widget()->parent(), vertical->content());
      // The tree is freed at the end of this iteration, so its widgets leave the content layer
      // first.
      DetachTreeWidgets(*tree);
    }
  });
}

TEST(WidgetFactory, ARebuildRenewsTheSubtreeAndClearsOnlyItsOwnLevel) {
  InSession([] {
    TreeHost& host = CurrentTreeHost();
    auto root = Node(LayoutType::Page);
    GuiItemNode* row = Add(*root, Node(LayoutType::ControlRow));
    GuiItemNode* value = Add(*row, Node(LayoutType::Caption, ItemTag::Static, it::kText, 105));
    ShowTree(host, *root);
    // Weak pointers watch the old containers without keeping them alive. Strong references here
    // would keep both from ever reading null after the rebuild.
    gui::CWeakPtr<gui::CContainer> old_page(root->container.get()), old_value(value->container.get());
    ASSERT_TRUE(old_value.get());
    // Two levels are raised at different depths on purpose. The rebuild of the root renews the
    // value's container as part of the subtree, yet the value's own mark survives and is left for
    // a later refresh.
    value->Raise(RedrawLevel::State);
    root->Raise(RedrawLevel::Rebuild);
    RefreshItemTree(host, *root);
    EXPECT_EQ(root->redraw, RedrawLevel::None);
    EXPECT_EQ(value->redraw, RedrawLevel::State);  // not looked at in that pass
    EXPECT_EQ(old_page.get(), nullptr);
    EXPECT_EQ(old_value.get(), nullptr);
    ASSERT_NE(value->control(), nullptr);
    EXPECT_EQ(root->control()->widget()->parent(), host.content_layer);
    EXPECT_EQ(value->control()->widget()->parent(), row->ChildHost());

    // A rebuilt row keeps its place among its siblings.
    auto* list = Add(*root, Node(LayoutType::VerticalList));
    std::vector<GuiItemNode*> rows;
    for (int i = 0; i < 3; i++) rows.push_back(Add(*list, Node(LayoutType::Caption)));
    // The new rows have no widgets yet, so the steps are run by hand over the whole tree: create
    // the widgets, bind them, then fill them. Bind finishes for the whole tree before Fill begins,
    // and that order should be kept.
    CreateTreeWidgets(host, *root);
    InitTreeWidgets(host, *root, BindStage::Bind);
    InitTreeWidgets(host, *root, BindStage::Fill);
    // The middle row is the telling one. If its new widget were simply appended, the order would
    // be 0, 2, 1 and the loop below would fail at index 1.
    rows[1]->Raise(RedrawLevel::Rebuild);
    RefreshItemTree(host, *root);
    const auto& shown = list->ChildHost()->children();
    ASSERT_EQ(shown.size(), 3u);
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(shown[i].get(), rows[i]->control()->widget()) << i;

    // Every row gets level 4 from an invalidation, even when nothing in it changed; a value its new text.
    RefreshItemTree(host, *root);
    // The refresh just before clears what was still raised, so the levels read below come from
    // this call alone. The root is the starting point and is not raised itself.
    InvalidateItemTree(*root);
    EXPECT_EQ(row->redraw, RedrawLevel::All);
    EXPECT_EQ(root->redraw, RedrawLevel::None);
    RefreshItemTree(host, *root);
    EXPECT_EQ(row->redraw, RedrawLevel::None);

    // The raisers pick their nodes by key.
    auto one_of = Node(LayoutType::OneOf), edit = Node(LayoutType::EditBox);
    // Both nodes have the same value kind, so the kind cannot tell them apart; the set keys below
    // differ.
    one_of->value_kind = edit->value_kind = 202;
    one_of->set_key = 0x1000A;
    edit->set_key = 0x10012;
    // These two are added after the last refresh and never get widgets. That is enough, since the
    // raisers mark levels in the node tree and no refresh follows.
    GuiItemNode* a = Add(*row, std::move(one_of));
    GuiItemNode* b = Add(*row, std::move(edit));
    RaiseOneOfLevels(root.get());
    EXPECT_EQ(a->redraw, RedrawLevel::All);
    EXPECT_EQ(b->redraw, RedrawLevel::None);
    RaiseEditLevels(root.get());
    EXPECT_EQ(b->redraw, RedrawLevel::All);
    // The row stood at None after the last refresh, so this level was given to it by the raisers
    // as the parent of the nodes they marked.
    EXPECT_EQ(row->redraw, RedrawLevel::ValueText);
    // A null root must be accepted and do nothing; returning from the call is the whole check.
    RaiseEditLevels(nullptr);
    DetachTreeWidgets(*root);
  });
}

TEST(WidgetFactory, StaticAndSetupItemsAreEnabledByTheirTypes) {
  InSession([] {
    TreeHost& host = CurrentTreeHost();
    struct StaticCase {
      LayoutType layout;
      uint32_t type;
      bool enabled;
    };
    // Layout and item type count together. A push button is enabled or not by its item type, while
    // a tree node and a caption of the same text type differ by their layout.
    const StaticCase statics[] = {
        {LayoutType::PushButton, it::kTextButton, true}, {LayoutType::PushButton, it::kDisabledButton, false},
        {LayoutType::ImageButton, it::kInactive, false}, {LayoutType::TreeNode, it::kText, true},
        {LayoutType::Caption, it::kText, false},         {LayoutType::Picture, it::kText, false},
    };
    for (const StaticCase& c : statics) {
      auto node = Node(c.layout, ItemTag::Static, c.type);
      ShowTree(host, *node);
      EXPECT_EQ(node->control()->widget()->enabled(), c.enabled) << uint32_t(c.layout) << " " << c.type;
      DetachTreeWidgets(*node);
    }

    // The key has to be in the record before ShowTree, because a setup item finds its question,
    // and so its enabled state, through it. The node returned is still shown, and the caller must
    // detach it.
    auto setup_node = [&](LayoutType layout, uint32_t type, const ItemKey& key) {
      auto node = Node(layout, ItemTag::Setup, type, 105);
      node->record->key = key;
      ShowTree(host, *node);
      return node;
    };
    ItemKey ref = FindKey(OfType(ControlType::Ref));
    // The const is cast away to change the parsed question in place. The change reaches whoever
    // reads that question, so the flag has to be put back.
    auto* q = const_cast<engine::SetupControlRecord*>(pages::FindQuestion(ref));
    ASSERT_NE(q, nullptr);
    auto prompt = setup_node(LayoutType::PushButton, it::kPrompt, ref);
    EXPECT_TRUE(prompt->control()->widget()->enabled());
    q->flags |= engine::control_flag::kReadOnly;
    // The enabled state is not recomputed when the question changes; this call does it for one
    // node, without a rebuild.
    UpdateNodeEnabled(*prompt);
    EXPECT_FALSE(prompt->control()->widget()->enabled());
    // Restored before the key is used again: the help and question prompt nodes below are made
    // from this same question.
    q->flags &= ~engine::control_flag::kReadOnly;
    DetachTreeWidgets(*prompt);
    // A date's value is never enabled here (its control edits itself); a one-of's is.
    auto date = setup_node(LayoutType::Date, it::kValue, FindKey(OfType(ControlType::Date)));
    EXPECT_FALSE(date->control()->widget()->enabled());
    auto one_of = setup_node(LayoutType::OneOf, it::kValue, FindKey(OfType(ControlType::OneOf)));
    EXPECT_TRUE(one_of->control()->widget()->enabled());
    // Help is never enabled; the question prompt always.
    auto help = setup_node(LayoutType::Caption, it::kHelp, ref);
    EXPECT_FALSE(help->control()->widget()->enabled());
    auto always = setup_node(LayoutType::Caption, it::kQuestionPrompt, ref);
    EXPECT_TRUE(always->control()->widget()->enabled());
    // A setup caption reports to the handler without has-callback.
    EXPECT_EQ(always->control()->owner(), host.owner);
    // The four nodes are still owned by their locals, so their widgets can be detached here
    // together, before the lambda ends and frees them.
    for (auto* n : {date.get(), one_of.get(), help.get(), always.get()}) DetachTreeWidgets(*n);
  });
}

TEST(ItemModel, SetupItemsAnswerThroughTheirQuestion) {
  InSession([] {
    // A password shows whether one is set, never its bytes, and its prompt carries the password's lengths.
    ItemKey key = FindKey(OfType(ControlType::Password));
    const engine::SetupControlRecord* q = pages::FindQuestion(key);
    ASSERT_NE(q, nullptr);
    // These nodes are never shown. The item model reads texts and ranges from the record and its
    // key, so no widget or layout is needed.
    GuiItemNode value, prompt;
    value.record = std::make_unique<GuiItemRecord>();
    value.record->tag = ItemTag::Setup;
    value.record->item_type = it::kValue;
    value.record->key = key;
    value.value_kind = 201;
    std::vector<uint8_t> text = GetItemText(*value.record);
    EXPECT_EQ(text, gui::TextValue(u"Not Installed"));
    // Same question and same value kind as the value node; the item type is what makes this one
    // answer with the prompt text.
    prompt.record = std::make_unique<GuiItemRecord>();
    prompt.record->tag = ItemTag::Setup;
    prompt.record->item_type = it::kPrompt;
    prompt.record->key = key;
    prompt.value_kind = 201;
    std::unique_ptr<gui::Constraints> range = BuildValueRange(prompt);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->kind, gui::ValueKind::TextLength);
    // The exact length belongs to whichever password question the board's forms list first, so the
    // test asks only that there is one.
    EXPECT_GT(range->max_length, 0);
    EXPECT_EQ(GetItemText(*prompt.record), gui::TextValue(pages::PromptText(*q)));
    // A form path shows the page's path of titles; a text item its own string.
    for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
      const engine::forms::ParsedPage* page = engine::forms::Page(p);
      // A page below a tab: its parent is not a top form.
      if (!page || !page->record.parent_page) continue;
      // With parent 0 meaning none, take page 1 as a top form, page 5 under it and page 9 under
      // page 5. Page 5 is passed over because its parent has no parent itself, and page 9 is
      // taken.
      const engine::forms::ParsedPage* parent = engine::forms::Page(page->record.parent_page);
      if (!parent || !parent->record.parent_page) continue;
      GuiItemRecord path;
      path.item_type = it::kFormPath;
      auto payload = std::make_unique<FormPathPayload>();
      payload->page_index = uint16_t(p);
      path.payload = std::move(payload);
      std::u16string shown = pages::BuildBreadcrumb(uint16_t(p));
      // The backslash joins titles, so finding one proves that the path has more than one. Without
      // this check a lone title could pass the comparison that follows.
      EXPECT_NE(shown.find(u'\\'), std::u16string::npos);
      EXPECT_EQ(GetItemText(path), gui::TextValue(shown));
      break;
    }
    // A form link shows the title of its form in its form set; a form set that has no such form, nothing.
    const engine::forms::ParseTables& tables = engine::forms::Tables();
    for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
      const engine::forms::ParsedPage* page = engine::forms::Page(p);
      // The form set's GUID is read below from `classes` at this index, so an index at or past
      // `class_count` must be turned away first. Such an index marks a page without a form set
      // entry.
      if (!page || !engine::PageHasHandle(page->record) || page->record.formset_index >= tables.class_count)
        continue;
      // A form id that a page without a form set entry also has matches that page in any form set.
      bool shared = false;
      for (uint32_t o = 1; o < engine::forms::PageCount(); o++) {
        const engine::forms::ParsedPage* other = engine::forms::Page(o);
        // The loop also meets page `p` itself, but that page has a valid form set index and so
        // never counts as sharing its own id.
        shared |= other && engine::PageHasHandle(other->record) &&
                  other->record.form_id == page->record.form_id &&
                  other->record.formset_index >= tables.class_count;
      }
      // With such a twin page, the link with the wrong form set would still find a title further
      // down, and the check for an empty text would fail.
      if (shared) continue;
      GuiItemRecord link;
      link.item_type = it::kFormLink;
      auto payload = std::make_unique<FormLinkPayload>();
      payload->form_id = page->record.form_id;
      payload->formset = tables.classes[page->record.formset_index].guid;
      // Kept because the payload is about to move into the link, and its form set is changed
      // through this pointer later.
      FormLinkPayload* target = payload.get();
      link.payload = std::move(payload);
      std::vector<uint8_t> title = GetItemText(link);
      EXPECT_GT(title.size(), 2u);
      efi::Char16* own = engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(page->record.hii_handle),
                                              page->record.title_string);
      ASSERT_NE(own, nullptr);
      EXPECT_EQ(title, gui::TextValue(reinterpret_cast<const char16_t*>(own)));
      // The string is a pool copy that belongs to the caller, so it is freed here, after its last
      // use in the comparison.
      engine::FreePool(own);
      // The form id stays as it was and only the form set changes, so the empty answer shows that
      // the id alone is not enough to find a title.
      target->formset = efi::MakeGuid("00000000-0000-0000-0000-000000000001");
      EXPECT_TRUE(GetItemText(link).empty());
      break;
    }
    GuiItemRecord own;
    own.item_type = it::kText;
    own.payload = std::make_unique<StaticItemPayload>();
    own.payload->string_id = uint16_t(StringId::SaveAndReset);
    EXPECT_EQ(GetItemText(own), gui::TextValue(u"Save & reset"));
    own.payload->string_id = StaticItemPayload::kNoString;
    EXPECT_TRUE(GetItemText(own).empty());
    // A key whose question is gone answers nothing.
    prompt.record->key.position = 0xFFFF;
    EXPECT_TRUE(GetItemText(*prompt.record).empty());
    EXPECT_EQ(BuildValueRange(prompt), nullptr);
  });
}

// Needs no session: the ranges come from the item type and, for days, from the year and month
// being edited in the dialog values.
TEST(ItemModel, DateFieldsAndAddressFieldsHaveTheirRanges) {
  DialogValues& values = CurrentDialogValues();
  struct Case {
    uint16_t year;
    uint8_t month;
    uint32_t type;
    int64_t min;
    uint64_t max;
  };
  // The February rows follow the Gregorian leap rule: 2024 divides by 4 and has 29 days, 2100
  // divides by 100 but not by 400 and has 28, and 2000 divides by 400 and has 29. April 2023 gives
  // 30.
  const Case cases[] = {
      {2024, 2, it::kDay, 1, 29},  {2100, 2, it::kDay, 1, 28},       {2000, 2, it::kDay, 1, 29},
      {2023, 4, it::kDay, 1, 30},  {2023, 1, it::kYear, 1970, 2999}, {2023, 1, it::kMonth, 1, 12},
      {2023, 1, it::kHour, 0, 23}, {2023, 1, it::kSecond, 0, 59},    {2023, 1, 0x1003B, 0, 223},
      {2023, 1, 0x1003C, 0, 255},  {2023, 1, 0x10047, 0, 223},
  };
  for (const Case& c : cases) {
    // Year and month are set before the range is built, since the highest day is worked out at
    // that moment.
    values.editing_time.year = c.year;
    values.editing_time.month = c.month;
    GuiItemNode node;
    node.record = std::make_unique<GuiItemRecord>();
    node.record->item_type = c.type;
    node.value_kind = 111;
    std::unique_ptr<gui::Constraints> range = BuildValueRange(node);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->min, c.min) << c.type << " " << c.year;
    EXPECT_EQ(range->max, c.max) << c.type << " " << c.year;
    EXPECT_EQ(range->step, 1u);
  }
}

TEST(ItemModel, ADialogTextIsNoLongerThanItsBuffer) {
  DialogValues& values = CurrentDialogValues();
  // The dialog values are shared state that outlives this test, so the whole struct is copied here
  // and put back at the end.
  DialogValues kept = values;
  // The text is longer than its limit in the first and last cases: "123456" with 4 shows "1234",
  // and "secret" with 2 shows "se". "account" has exactly 7 characters for a limit of 7 and stays
  // whole, so the limit counts characters and keeps no place for a terminator.
  values.edit_text = u"123456";
  values.edit_max = 4;
  values.network_text[0] = u"account";
  values.network_text_max[0] = 7;
  values.network_text[1] = u"secret";
  values.network_text_max[1] = 2;
  for (auto [type, shown] :
       {std::pair{it::kEditBoxText, u"1234"}, {it::kNetworkText, u"account"}, {it::kNetworkTextToo, u"se"}}) {
    // The record has no payload: for these types the text is read from the dialog values, with the
    // item type choosing the field.
    GuiItemRecord record;
    record.item_type = type;
    EXPECT_EQ(GetItemText(record), gui::TextValue(shown)) << type;
  }
  // The loop uses EXPECT and not ASSERT, so a failed comparison still gets here and the next test
  // finds the old values.
  values = kept;
}

TEST(ItemModel, AnOptionListTitledByIdKeepsItsOptionTexts) {
  GuiItemNode node;
  node.record = std::make_unique<GuiItemRecord>();
  node.record->item_type = it::kOptionList;
  node.value_kind = uint32_t(gui::ValueKind::OneOf);
  auto list = std::make_unique<OptionListPayload>();
  // The title is given by id while the options are given as texts. Both are set at once to show
  // that the id does not make the range look for its options elsewhere.
  list->title_id = uint16_t(StringId::SaveAndReset);
  list->option_texts = {u"first", u"second"};
  node.record->payload = std::move(list);
  std::unique_ptr<gui::Constraints> range = BuildValueRange(node);
  ASSERT_NE(range, nullptr);
  // The count is asserted before the index is used. It also shows that the title takes no place
  // among the options, which would make three.
  ASSERT_EQ(range->options.size(), 2u);
  EXPECT_EQ(range->options[1].text, u"second");
}

}  // namespace
}  // namespace frontend
