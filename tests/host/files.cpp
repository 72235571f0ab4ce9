// An in-memory FAT-like file system: Simple File System and the File protocol with FAT's rules (folders with
// "." and "..", case-insensitive names, read-only volumes and files, a capacity), and the test's direct
// access.
#include <algorithm>
#include <cstring>
#include <cwctype>

#include "tests/host/internal/files.h"
#include "tests/host/internal/parts.h"

namespace host {
namespace fm = efi::file_mode;
namespace fa = efi::file_attribute;

namespace {

constexpr uint64_t kFileRevision = 0x00010000;
constexpr uint64_t kSimpleFileSystemRevision = 0x00010000;
constexpr uint64_t kEndOfFile = UINT64_MAX;  // SetPosition's "end of file"
constexpr efi::Status kWarnDeleteFailure{2};
constexpr char16_t kSeparator = u'\\';
constexpr std::u16string_view kInvalidNameCharacters = u"\"*/:<>?|";

char16_t Fold(char16_t c) {
  return c < 0x80 ? char16_t(c >= 'a' && c <= 'z' ? c - 32 : c) : char16_t(std::towupper(c));
}

std::vector<std::u16string> Split(std::u16string_view path) {
  std::vector<std::u16string> parts;
  std::u16string current;
  for (char16_t c : path) {
    if (c == kSeparator || c == u'/') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

bool ValidName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (c < 0x20 || kInvalidNameCharacters.find(c) != std::u16string_view::npos) return false;
  return true;
}

efi::Time Stamp() {
  efi::Time now{};
  efi::Ignore(P().runtime_services.GetTime.pointer(&now, nullptr));
  return now;
}

}  // namespace

// Takes `node` out of its folder. Open files may still hold it or its contents; none of them may then reach
// a folder that is gone, so the parent links of the whole subtree are cut.
static void Detach(Volume::Node* node) {
  auto& siblings = node->parent->children;
  auto owned =
      std::find_if(siblings.begin(), siblings.end(), [&](auto& child) { return child.get() == node; });
  std::shared_ptr<Volume::Node> keep = *owned;
  siblings.erase(owned);
  std::vector<Volume::Node*> stack{node};
  while (!stack.empty()) {
    Volume::Node* at = stack.back();
    stack.pop_back();
    at->parent = nullptr;
    for (auto& child : at->children) stack.push_back(child.get());
  }
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

Volume::Node* Volume::Node::Child(std::u16string_view child_name) const {
  for (const auto& child : children)
    if (SameName(child->name, child_name)) return child.get();
  return nullptr;
}

struct OpenFile {
  efi::FileProtocol protocol{};
  VolumeDevice* device = nullptr;
  std::shared_ptr<Volume::Node> node;
  uint64_t position = 0;
  uint64_t mode = 0;
};

VolumeDevice::~VolumeDevice() = default;

// --- Volume: test access and shared rules ---
Volume::Volume(VolumeOptions options) : options_(std::move(options)), root_(std::make_shared<Node>()) {
  root_->folder = true;
  root_->attribute = fa::kDirectory;
}
Volume::~Volume() = default;

Volume::Node* Volume::Find(const std::u16string& path, bool parent_only) {
  std::vector<std::u16string> parts = Split(path);
  if (parent_only && !parts.empty()) parts.pop_back();
  Node* node = root_.get();
  for (const std::u16string& part : parts) {
    if (!node->folder) return nullptr;
    node = node->Child(part);
    if (!node) return nullptr;
  }
  return node;
}

uint64_t Volume::used() const {
  uint64_t total = 0;
  std::vector<const Node*> stack{root_.get()};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    total += node->data.size();
    for (const auto& child : node->children) stack.push_back(child.get());
  }
  return total;
}

efi::Status Volume::CheckWrite() {
  if (options_.read_only) return EFI_WRITE_PROTECTED;
  size_t number = writes_++;
  if (number >= fail_after_ && number - fail_after_ < fail_count_) return EFI_DEVICE_ERROR;
  return EFI_SUCCESS;
}

void Volume::FailFileWrites(size_t after, size_t count) {
  fail_after_ = writes_ + after;
  fail_count_ = count;
}

void Volume::StopFailingFileWrites() { fail_count_ = 0; }

namespace {
// Creates the folders of `parts` below `node`; null on a clash with a file.
Volume::Node* MakeFolders(Volume::Node* node, const std::vector<std::u16string>& parts, size_t count) {
  for (size_t i = 0; i < count; i++) {
    Volume::Node* child = node->Child(parts[i]);
    if (!child) {
      auto made = std::make_shared<Volume::Node>();
      made->name = parts[i];
      made->folder = true;
      made->attribute = fa::kDirectory;
      made->parent = node;
      child = made.get();
      node->children.push_back(std::move(made));
    }
    if (!child->folder) return nullptr;
    node = child;
  }
  return node;
}
}  // namespace

bool Volume::WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::vector<std::u16string> parts = Split(Utf16(path));
  if (parts.empty()) return false;
  Node* folder = MakeFolders(root_.get(), parts, parts.size() - 1);
  if (!folder) return false;
  Node* file = folder->Child(parts.back());
  if (file && file->folder) return false;
  if (!file) {
    auto made = std::make_shared<Node>();
    made->name = parts.back();
    made->attribute = fa::kArchive;
    made->parent = folder;
    file = made.get();
    folder->children.push_back(std::move(made));
  }
  file->data = data;
  return true;
}

bool Volume::WriteText(const std::string& path, const std::string& text) {
  return WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool Volume::MakeFolder(const std::string& path) {
  std::vector<std::u16string> parts = Split(Utf16(path));
  return MakeFolders(root_.get(), parts, parts.size()) != nullptr;
}

std::optional<std::vector<uint8_t>> Volume::ReadFile(const std::string& path) const {
  Node* node = const_cast<Volume*>(this)->Find(Utf16(path));
  if (!node || node->folder) return std::nullopt;
  return node->data;
}

bool Volume::Exists(const std::string& path) const { return const_cast<Volume*>(this)->Find(Utf16(path)); }

bool Volume::Remove(const std::string& path) {
  Node* node = Find(Utf16(path));
  if (!node || !node->parent) return false;
  Detach(node);
  return true;
}

std::vector<std::string> Volume::List(const std::string& folder) const {
  std::vector<std::string> names;
  Node* node = const_cast<Volume*>(this)->Find(Utf16(folder));
  if (node && node->folder)
    for (const auto& child : node->children) names.push_back(Utf8(child->name));
  return names;
}

// --- The File protocol ---
namespace {

OpenFile* Lookup(efi::FileProtocol* file) {
  for (auto& device : P().volumes) {
    auto it = device->files.find(file);
    if (it != device->files.end()) return it->second.get();
  }
  Fail("file protocol %p is not an open file (used after Close or Delete?)", static_cast<void*>(file));
  return nullptr;
}

efi::FileProtocol* NewFile(VolumeDevice* device, std::shared_ptr<Volume::Node> node, uint64_t mode);

efi::Status EFIAPI FileOpen(efi::FileProtocol* self, efi::FileProtocol** opened, const efi::Char16* name,
                            uint64_t mode, uint64_t attributes) {
  OpenFile* base = Lookup(self);
  if (!base || !opened || !name) return EFI_INVALID_PARAMETER;
  if (mode != fm::kRead && mode != (fm::kRead | fm::kWrite) && mode != (fm::kRead | fm::kWrite | fm::kCreate))
    return EFI_INVALID_PARAMETER;
  Volume& volume = *base->device->volume;
  if ((mode & fm::kWrite) && volume.options().read_only) return EFI_WRITE_PROTECTED;
  std::u16string_view path(name, Length16(name));
  // A file whose folder was deleted under it leads nowhere.
  bool detached = base->node != volume.root() && !base->node->parent;
  if (detached) return EFI_NOT_FOUND;
  Volume::Node* node = base->node->folder ? base->node.get() : base->node->parent;
  if (!path.empty() && path[0] == kSeparator) node = volume.root().get();
  std::vector<std::u16string> parts = Split(path);
  for (size_t i = 0; i < parts.size(); i++) {
    bool last = i + 1 == parts.size();
    if (parts[i] == u".") continue;
    if (parts[i] == u"..") {
      if (!node->parent) return EFI_NOT_FOUND;
      node = node->parent;
      continue;
    }
    Volume::Node* child = node->folder ? node->Child(parts[i]) : nullptr;
    if (!child && last && (mode & fm::kCreate)) {
      if (!node->folder || !ValidName(parts[i])) return EFI_INVALID_PARAMETER;
      EFI_TRY(volume.CheckWrite());
      auto made = std::make_shared<Volume::Node>();
      made->name = parts[i];
      made->folder = (attributes & fa::kDirectory) != 0;
      made->attribute = attributes | (made->folder ? 0 : fa::kArchive);
      made->parent = node;
      made->created = made->modified = Stamp();
      child = made.get();
      node->children.push_back(std::move(made));
    }
    if (!child) return EFI_NOT_FOUND;
    node = child;
  }
  if ((mode & fm::kWrite) && (node->attribute & fa::kReadOnly) && !node->folder) return EFI_ACCESS_DENIED;
  // Find the owning pointer for the node.
  std::shared_ptr<Volume::Node> owned;
  if (!node->parent) {
    owned = volume.root();
  } else {
    for (auto& child : node->parent->children)
      if (child.get() == node) owned = child;
  }
  *opened = NewFile(base->device, owned, mode);
  return EFI_SUCCESS;
}

efi::Status EFIAPI FileClose(efi::FileProtocol* self) {
  OpenFile* file = Lookup(self);
  if (!file) return EFI_INVALID_PARAMETER;
  file->device->volume->FileClosed();
  file->device->files.erase(self);
  return EFI_SUCCESS;
}

efi::Status EFIAPI FileDelete(efi::FileProtocol* self) {
  OpenFile* file = Lookup(self);
  if (!file) return EFI_INVALID_PARAMETER;
  Volume& volume = *file->device->volume;
  Volume::Node* node = file->node.get();
  bool removable = node->parent && !(node->folder && !node->children.empty()) && (file->mode & fm::kWrite) &&
                   !efi::IsError(volume.CheckWrite());
  if (removable) Detach(node);
  efi::Ignore(FileClose(self));
  return removable ? EFI_SUCCESS : kWarnDeleteFailure;
}

size_t InfoSize(const Volume::Node& node) {
  return offsetof(efi::FileInfo, file_name) + (node.name.size() + 1) * sizeof(efi::Char16);
}

void FillInfo(const Volume::Node& node, efi::FileInfo* info, uint32_t block_size) {
  info->size = InfoSize(node);
  info->file_size = node.data.size();
  info->physical_size = (node.data.size() + block_size - 1) / block_size * block_size;
  info->create_time = node.created;
  info->last_access_time = node.modified;
  info->modification_time = node.modified;
  info->attribute = node.attribute | (node.folder ? fa::kDirectory : 0);
  std::memcpy(info->file_name, node.name.c_str(), (node.name.size() + 1) * sizeof(efi::Char16));
}

efi::Status EFIAPI FileRead(efi::FileProtocol* self, uint64_t* size, void* buffer) {
  OpenFile* file = Lookup(self);
  if (!file || !size) return EFI_INVALID_PARAMETER;
  Volume::Node& node = *file->node;
  if (node.folder) {
    // Entries in order; a subfolder starts with "." and "..".
    std::vector<Volume::Node> dots;
    if (node.parent) {
      Volume::Node dot, dotdot;
      dot.name = u".";
      dotdot.name = u"..";
      dot.folder = dotdot.folder = true;
      dots = {dot, dotdot};
    }
    uint64_t index = file->position;
    if (index >= dots.size() + node.children.size()) {
      *size = 0;
      return EFI_SUCCESS;
    }
    const Volume::Node& entry = index < dots.size() ? dots[index] : *node.children[index - dots.size()];
    size_t needed = InfoSize(entry);
    if (*size < needed) {
      *size = needed;
      return EFI_BUFFER_TOO_SMALL;
    }
    if (!buffer) return EFI_INVALID_PARAMETER;
    FillInfo(entry, static_cast<efi::FileInfo*>(buffer), file->device->volume->options().block_size);
    *size = needed;
    file->position++;
    return EFI_SUCCESS;
  }
  if (file->position > node.data.size()) return EFI_DEVICE_ERROR;
  uint64_t count = std::min<uint64_t>(*size, node.data.size() - file->position);
  if (count && !buffer) return EFI_INVALID_PARAMETER;
  if (count) std::memcpy(buffer, node.data.data() + file->position, count);
  file->position += count;
  *size = count;
  return EFI_SUCCESS;
}

efi::Status EFIAPI FileWrite(efi::FileProtocol* self, uint64_t* size, const void* buffer) {
  OpenFile* file = Lookup(self);
  if (!file || !size || (*size && !buffer)) return EFI_INVALID_PARAMETER;
  Volume& volume = *file->device->volume;
  Volume::Node& node = *file->node;
  if (node.folder) return EFI_UNSUPPORTED;
  if (!(file->mode & fm::kWrite)) return EFI_ACCESS_DENIED;
  efi::Status status = volume.CheckWrite();
  if (efi::IsError(status)) {
    *size = 0;
    return status;
  }
  uint64_t end = file->position + *size;
  uint64_t growth = end > node.data.size() ? end - node.data.size() : 0;
  if (volume.used() + growth > volume.options().capacity) {
    *size = 0;
    return EFI_VOLUME_FULL;
  }
  if (end > node.data.size()) node.data.resize(end);
  if (*size) std::memcpy(node.data.data() + file->position, buffer, *size);
  file->position = end;
  node.modified = Stamp();
  node.attribute |= fa::kArchive;
  return EFI_SUCCESS;
}

efi::Status EFIAPI FileGetPosition(efi::FileProtocol* self, uint64_t* position) {
  OpenFile* file = Lookup(self);
  if (!file || !position) return EFI_INVALID_PARAMETER;
  if (file->node->folder) return EFI_UNSUPPORTED;
  *position = file->position;
  return EFI_SUCCESS;
}

efi::Status EFIAPI FileSetPosition(efi::FileProtocol* self, uint64_t position) {
  OpenFile* file = Lookup(self);
  if (!file) return EFI_INVALID_PARAMETER;
  if (file->node->folder) {
    if (position != 0) return EFI_UNSUPPORTED;
    file->position = 0;
    return EFI_SUCCESS;
  }
  file->position = position == kEndOfFile ? file->node->data.size() : position;
  return EFI_SUCCESS;
}

efi::Status EFIAPI FileGetInfo(efi::FileProtocol* self, const efi::Guid* type, uint64_t* size, void* buffer) {
  OpenFile* file = Lookup(self);
  if (!file || !type || !size) return EFI_INVALID_PARAMETER;
  Volume& volume = *file->device->volume;
  if (*type == efi::kFileInfoGuid) {
    size_t needed = InfoSize(*file->node);
    if (*size < needed) {
      *size = needed;
      return EFI_BUFFER_TOO_SMALL;
    }
    if (!buffer) return EFI_INVALID_PARAMETER;
    FillInfo(*file->node, static_cast<efi::FileInfo*>(buffer), volume.options().block_size);
    *size = needed;
    return EFI_SUCCESS;
  }
  if (*type == efi::kFileSystemInfoGuid) {
    std::u16string label = Utf16(volume.options().label);
    size_t needed = offsetof(efi::FileSystemInfo, volume_label) + (label.size() + 1) * sizeof(efi::Char16);
    if (*size < needed) {
      *size = needed;
      return EFI_BUFFER_TOO_SMALL;
    }
    if (!buffer) return EFI_INVALID_PARAMETER;
    auto* info = static_cast<efi::FileSystemInfo*>(buffer);
    info->size = needed;
    info->read_only = volume.options().read_only;
    info->volume_size = volume.options().capacity;
    info->free_space = volume.options().capacity - std::min(volume.used(), volume.options().capacity);
    info->block_size = volume.options().block_size;
    std::memcpy(info->volume_label, label.c_str(), (label.size() + 1) * sizeof(efi::Char16));
    *size = needed;
    return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

efi::Status EFIAPI FileSetInfo(efi::FileProtocol* self, const efi::Guid* type, uint64_t size,
                               const void* buffer) {
  OpenFile* file = Lookup(self);
  if (!file || !type || !buffer) return EFI_INVALID_PARAMETER;
  Volume& volume = *file->device->volume;
  if (volume.options().read_only) return EFI_WRITE_PROTECTED;
  if (*type != efi::kFileInfoGuid) return EFI_UNSUPPORTED;
  if (size < offsetof(efi::FileInfo, file_name) + sizeof(efi::Char16)) return EFI_BAD_BUFFER_SIZE;
  if (!(file->mode & fm::kWrite)) return EFI_ACCESS_DENIED;
  auto* info = static_cast<const efi::FileInfo*>(buffer);
  // As the firmware's FAT driver: the record's own size must not claim more than the buffer holds.
  if (info->size > size) return EFI_BAD_BUFFER_SIZE;
  size_t max_chars = (size - offsetof(efi::FileInfo, file_name)) / sizeof(efi::Char16);
  size_t length = 0;
  while (length < max_chars && info->file_name[length]) length++;
  if (length == max_chars) return EFI_INVALID_PARAMETER;
  Volume::Node& node = *file->node;
  if (bool(info->attribute & fa::kDirectory) != node.folder) return EFI_ACCESS_DENIED;
  std::u16string name(info->file_name, length);
  EFI_TRY(volume.CheckWrite());
  if (!node.folder && info->file_size != node.data.size()) {
    uint64_t growth = info->file_size > node.data.size() ? info->file_size - node.data.size() : 0;
    if (volume.used() + growth > volume.options().capacity) return EFI_VOLUME_FULL;
    node.data.resize(info->file_size);
  }
  if (!name.empty() && name != node.name && node.parent) {
    std::u16string_view leaf = name;
    if (size_t cut = leaf.find_last_of(kSeparator); cut != std::u16string_view::npos)
      leaf = leaf.substr(cut + 1);
    if (!ValidName(leaf)) return EFI_INVALID_PARAMETER;
    Volume::Node* clash = node.parent->Child(leaf);
    if (clash && clash != &node) return EFI_ACCESS_DENIED;
    node.name = std::u16string(leaf);
  }
  node.attribute = (info->attribute & ~fa::kDirectory) | (node.folder ? fa::kDirectory : 0);
  node.modified = Stamp();
  return EFI_SUCCESS;
}

efi::Status EFIAPI FileFlush(efi::FileProtocol* self) {
  OpenFile* file = Lookup(self);
  if (!file) return EFI_INVALID_PARAMETER;
  if (!(file->mode & fm::kWrite)) return EFI_ACCESS_DENIED;
  return file->device->volume->CheckWrite();
}

efi::FileProtocol* NewFile(VolumeDevice* device, std::shared_ptr<Volume::Node> node, uint64_t mode) {
  auto file = std::make_unique<OpenFile>();
  efi::FileProtocol& p = file->protocol;
  p.revision = kFileRevision;
  p.Open.pointer = &FileOpen;
  p.Close.pointer = &FileClose;
  p.Delete.pointer = &FileDelete;
  p.Read.pointer = &FileRead;
  p.Write.pointer = &FileWrite;
  p.GetPosition.pointer = &FileGetPosition;
  p.SetPosition.pointer = &FileSetPosition;
  p.GetInfo.pointer = &FileGetInfo;
  p.SetInfo.pointer = &FileSetInfo;
  p.Flush.pointer = &FileFlush;
  file->device = device;
  file->node = std::move(node);
  file->mode = mode;
  efi::FileProtocol* key = &file->protocol;
  device->volume->FileOpened();
  device->files.emplace(key, std::move(file));
  return key;
}

efi::Status EFIAPI OpenVolume(efi::SimpleFileSystem* self, efi::FileProtocol** root) {
  if (!self || !root) return EFI_INVALID_PARAMETER;
  for (auto& device : P().volumes) {
    if (&device->protocol != self) continue;
    uint64_t mode = device->volume->options().read_only ? fm::kRead : fm::kRead | fm::kWrite;
    *root = NewFile(device.get(), device->volume->root(), mode);
    return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;
}

}  // namespace

// --- The machine's direct access ---
Volume& Machine::AddVolume(VolumeOptions options) {
  Parts& p = *parts_;
  auto device = std::make_unique<VolumeDevice>();
  device->path = options.device_path.empty() ? UsbStickPath(p.next_usb_port++) : options.device_path;
  device->volume = std::make_unique<Volume>(std::move(options));
  device->protocol.revision = kSimpleFileSystemRevision;
  device->protocol.OpenVolume.pointer = &OpenVolume;
  efi::Handle handle = nullptr;
  efi::Ignore(p.handles.Install(&handle, efi::kDevicePathProtocolGuid, device->path.data()));
  efi::Ignore(p.handles.Install(&handle, efi::kSimpleFileSystemProtocolGuid, &device->protocol));
  device->volume->set_handle(handle);
  p.volumes.push_back(std::move(device));
  return *p.volumes.back()->volume;
}

}  // namespace host
