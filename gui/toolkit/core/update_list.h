// Deferred updates: nodes are marked now and run once, on the next pass of the event loop. Widgets use them
// for their observers, so a burst of geometry changes costs one run.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gui/toolkit/core/ref_counted.h"

namespace gui {

class CUpdateList;

class CUpdateNode : public CRefCounted {
 public:
  // Links the node into `list` (it unlinks itself when destroyed; a null list leaves it unlinked).
  explicit CUpdateNode(CUpdateList* list);
  void Mark();
  bool marked() const { return marked_; }
  virtual void Run() {}

 protected:
  ~CUpdateNode() override;

 private:
  friend class CUpdateList;
  CUpdateList* list_ = nullptr;
  CUpdateNode* previous_ = nullptr;
  CUpdateNode* next_ = nullptr;
  bool marked_ = false;
};

class CUpdateList {
 public:
  ~CUpdateList();
  // Runs every marked node; nodes marked during the walk run in the same call.
  void Run();
  bool pending() const { return pending_; }
  size_t size() const;

 private:
  friend class CUpdateNode;
  void Link(CUpdateNode* node);
  void Unlink(CUpdateNode* node);

  CUpdateNode* head_ = nullptr;
  bool pending_ = false;
};

}  // namespace gui
