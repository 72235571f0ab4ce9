// CFocusManager: the focus chain of a page (the widgets that take keyboard focus, oldest first) with its
// current entry. It is the application's key listener: actions go to the focused widget, then up its
// ancestors. Entries point at their widgets weakly, so a destroyed widget simply drops out.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/core/ref_counted.h"

namespace gui {

class CGuiContext;
class CWidget;

enum class FocusState { Disabled, Enabled };

// Focus navigation requests: where to go from the current entry.
enum class Navigate : uint32_t {
  Previous = 1,
  Next = 2,
  Oldest = 3,
  Newest = 4,
  NewestEnabled = 5,
  OldestEnabled = 6,
  Current = 7,
};

class CFocusManager : public IKeyListener {
 public:
  explicit CFocusManager(CGuiContext& context) : context_(context) {}

  void OnAction(ActionCode action) override;
  void Add(CWidget* widget, FocusState state);
  void FocusFirst();
  void SetFocus(CWidget* widget);
  void DropFocus(CWidget* widget);
  void Clear();
  void InsertAfter(CWidget* anchor, std::span<CWidget* const> widgets);
  void RemoveAfter(CWidget* anchor, std::span<CWidget* const> widgets);
  void Reorder(std::span<CWidget* const> widgets);
  // The widget a navigation request leads to, or null.
  CWidget* Find(Navigate code) const;
  // While a screen above holds the chain, the widgets it put aside stay out of it: the screen below may
  // offer them again (a row redrawn by its timer) and they are not taken. A widget that must never take the
  // focus by the keys is held the same way, for as long as its owner keeps the hold. Held widgets leave the
  // chain at once. `Release` ends one hold.
  uint32_t Hold(std::span<const CWeakPtr<CWidget>> widgets);
  void Release(uint32_t hold);

  CWidget* current() const;
  size_t size() const {
    Prune();
    return entries_.size();
  }
  CWidget* At(size_t index) const;

 private:
  struct Entry {
    CWeakPtr<CWidget> widget;
    FocusState state;
  };
  // Entries whose widgets are gone are dropped before the chain is used.
  void Prune() const;
  ptrdiff_t IndexOf(const CWidget* widget) const;
  bool Usable(size_t i) const { return entries_[i].state == FocusState::Enabled && entries_[i].widget; }
  bool Held(const CWidget* widget) const;

  struct HeldWidgets {
    uint32_t hold;
    std::vector<CWeakPtr<CWidget>> widgets;
  };

  CGuiContext& context_;
  mutable std::vector<Entry> entries_;
  CWeakPtr<CWidget> current_;
  std::vector<HeldWidgets> held_;
  uint32_t next_hold_ = 1;
};

// The focus chain of the screen below a screen that takes the keyboard over: `Take` puts the chain and its
// focus aside and leaves the chain empty; `GiveBack` restores the widgets still alive, each enabled as it now
// is, and their focus. A chain put aside under a screen above is held: until it is given back, none of its
// widgets joins the chain again. A page merely hidden beside the one shown puts its chain `Aside` instead.
// The screen above names its own widgets (`above`): those it finds in the chain (offered while it was down,
// a popup's fields filled before it is shown again) are never put aside nor held, so they stay its own.
class CSavedFocusChain {
 public:
  enum class Below { Covered, Aside };
  explicit CSavedFocusChain(Below below = Below::Covered) : below_(below) {}

  void Take(CFocusManager& focus, const CWidget* above = nullptr);
  void GiveBack(CFocusManager& focus);

 private:
  Below below_;
  uint32_t hold_ = 0;
  std::vector<CWeakPtr<CWidget>> chain_;
  CWeakPtr<CWidget> focus_;
};

}  // namespace gui
