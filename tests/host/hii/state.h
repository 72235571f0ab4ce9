// What the four HII protocols share: the package lists, the notification registrations, the failure plan.
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/host/hii/config_string.h"
#include "tests/host/hii/hii.h"
#include "tests/host/hii/string_package.h"

namespace host {

namespace hii {

// One package as stored: its bytes as exported (for a string package, its decoded form encoded again).
struct Package {
  uint8_t type = 0;
  std::vector<uint8_t> bytes;
  efi::Guid guid{};                      // a GUID package's own GUID
  std::optional<StringPackage> strings;  // a string package, decoded

  const efi::HiiPackageHeader* header() const {
    return reinterpret_cast<const efi::HiiPackageHeader*>(bytes.data());
  }
  // Encodes the decoded strings again after a change.
  void Refresh() { bytes = strings->Encode(); }
};
using PackagePtr = std::shared_ptr<Package>;

struct PackageList {
  efi::HiiHandle handle = nullptr;
  efi::Guid guid{};
  efi::Handle driver = nullptr;
  std::vector<PackagePtr> packages;
  bool removing = false;  // its REMOVE notifications are running

  const Package* device_path() const;
  bool Holds(const Package* package) const;
};

struct Registration {
  efi::Handle handle = nullptr;
  uint8_t package_type = 0;
  efi::Guid guid{};
  efi::DatabaseNotify function = nullptr;
  uint64_t types = 0;
};

struct Notice {
  PackagePtr package;
  efi::HiiHandle list;
  efi::DatabaseNotifyType type;
};

// What a call keeps while driver code runs inside it (notifications, Config Access). The state owns it: an
// outcome that jumps past our frame (a reset inside a driver's callback) then abandons nothing on the heap.
struct CallFrame {
  std::vector<Notice> notices;
  std::vector<Registration> registrations;
  std::vector<PackagePtr> added, removed;
  std::vector<ConfigSpan> spans;
  ConfigHeader header;
  std::u16string part, answer, all;
  std::vector<std::u16string> headers;
};

// Pool memory for buffers handed to callers, who free them.
void* AllocateCopy(const void* data, size_t size);
efi::Status Allocate(size_t size, void** buffer);
void Free(void* buffer);
template <class T>
T* AllocateArray(size_t count) {
  void* p = nullptr;
  if (efi::IsError(Allocate(count * sizeof(T), &p))) return nullptr;
  return static_cast<T*>(p);
}

// The bytes of a device path up to and including its end node; empty when a node is malformed.
std::vector<uint8_t> DevicePathBytes(const efi::DevicePath* path);
// The checks for a device path taken from a package.
bool IsDevicePath(std::span<const uint8_t> bytes);

// The font protocol's glyph rules, shared with the string protocol's font answers.
bool IsWide(char16_t c);
efi::FontDisplayInfo* DefaultFontInfo(const efi::FontDisplayInfo* from);

}  // namespace hii

struct HiiServices::State {
  struct DatabaseProtocol {
    efi::HiiDatabase table;
    State* state;
  } database;
  struct StringProtocol {
    efi::HiiString table;
    State* state;
  } strings;
  struct FontProtocol {
    efi::HiiFont table;
    State* state;
  } font;
  struct RoutingProtocol {
    efi::HiiConfigRouting table;
    State* state;
  } routing;

  std::vector<std::unique_ptr<hii::PackageList>> lists;
  std::vector<hii::Registration> registrations;
  std::vector<std::unique_ptr<hii::CallFrame>> frames;
  uint64_t next_serial = 1;
  size_t delivered = 0;

  struct PlannedFailure {
    efi::Status status = EFI_SUCCESS;
    size_t count = 0;
  };
  std::array<PlannedFailure, size_t(HiiCall::ExportConfig) + 1> failures{};

  State();
  // A planned failure of `call`, if one is due (and then one fewer is left).
  std::optional<efi::Status> TakeFailure(HiiCall call);

  hii::PackageList* Find(efi::HiiHandle handle);
  efi::Handle NewToken(uintptr_t base);
  // Runs the notifications, each to every registration that wants it, in order. A package or list that a
  // callback took away meanwhile is not announced any more; the package stays valid during its callback.
  void Deliver(const std::vector<hii::Notice>& notices);
  // Decodes and checks a package list (the list header included) from caller memory.
  efi::Status ReadPackageList(const efi::HiiPackageListHeader* list, efi::Guid* guid,
                              std::vector<hii::PackagePtr>* packages);
};

namespace hii {

// A call frame of the state for the length of a scope.
class FrameScope {
 public:
  explicit FrameScope(HiiServices::State& state) : state_(state) {
    state_.frames.push_back(std::make_unique<CallFrame>());
    frame_ = state_.frames.back().get();
  }
  ~FrameScope() {
    std::erase_if(state_.frames, [&](const auto& f) { return f.get() == frame_; });
  }
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;
  CallFrame* operator->() { return frame_; }

 private:
  HiiServices::State& state_;
  CallFrame* frame_;
};

// The protocol tables, filled by each protocol's source file.
efi::HiiDatabase DatabaseTable();
efi::HiiString StringTable();
efi::HiiFont FontTable();
efi::HiiConfigRouting RoutingTable();

// Every call enters through here: the firmware takes HII calls up to TPL_NOTIFY only.
void CheckCaller();

template <class Protocol, class Table>
HiiServices::State* StateOf(const Table* table) {
  static_assert(std::is_standard_layout_v<Protocol> && offsetof(Protocol, table) == 0);
  CheckCaller();
  return table ? reinterpret_cast<const Protocol*>(table)->state : nullptr;
}
}  // namespace hii

}  // namespace host
