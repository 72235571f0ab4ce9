/*
 * Lists the machine's file systems and reads files and folders from them by paths such as
 * "fs1:\dir". ScanFileSystems fills a FileSystemList in which a volume's index is also its number
 * on screen; OpenVolumeFile turns that number back into a handle. A path is therefore good only
 * with the scan that named it. ListFolderEntries opens its folder through OpenVolumeFile, and
 * ReadWholeFile takes a file that is already open.
 */
#include "update/file_systems.h"

#include <cstddef>

#include "engine/core/debug_print.h"
#include "platform/system.h"
#include "platform/uefi/device_path.h"

namespace update {

namespace {

constexpr uint8_t kMessagingUsb = 0x05;
constexpr uint8_t kMediaCdRom = 0x02;
// Room for a volume label of up to 14 characters and its terminator.
constexpr uint64_t kFileSystemInfoBuffer = 66;
// A first size only; both users enlarge the buffer when a name needs more.
constexpr uint64_t kFileInfoBuffer = 288;
constexpr uint64_t kMebibyte = 1ull << 20;
// Bounds the walk through a device path that has no end node.
constexpr size_t kMaxPathNodes = 64;
constexpr size_t kPathLength = 512;
// An entry with its name's terminator at least.
constexpr uint64_t kFileInfoHeader = offsetof(efi::FileInfo, file_name) + sizeof(char16_t);

// A bounded UCS-2 text with decimal numbers.
struct Line {
  // Borrowed from the caller, so the buffer must outlive the Line.
  char16_t* chars;
  size_t capacity;
  size_t length = 0;
  // One place is kept for the terminator, and text that does not fit is cut.
  Line& Add(const char16_t* s) {
    while (*s && length + 1 < capacity) chars[length++] = *s++;
    chars[length] = 0;
    return *this;
  }
  Line& Number(uint64_t v) {
    // The largest 64-bit value has 20 digits.
    char16_t digits[21];
    size_t n = 0;
    // Digits come out last first, 305 as 5, 0, 3, and are copied backwards. The test at the end
    // lets 0 print as "0".
    do digits[n++] = char16_t(u'0' + v % 10), v /= 10;
    while (v);
    while (n && length + 1 < capacity) chars[length++] = digits[--n];
    chars[length] = 0;
    return *this;
  }
};
template <size_t N>
Line LineIn(char16_t (&buffer)[N]) {
  buffer[0] = 0;
  return Line{buffer, N};
}

// The first messaging node decides: a path by way of PCI and USB to a hard disk partition is USB,
// one by way of SATA is not. A CD-ROM node behind USB still gives false.
bool IsUsbPath(const efi::DevicePath* node) {
  bool usb = false;
  for (size_t i = 0; node && i < kMaxPathNodes && node->type != efi::device_path::kEnd; i++) {
    // A length shorter than the node's header cannot lead to a next node; 0 would stay on this
    // one.
    if (node->Length() < sizeof(efi::DevicePath)) break;
    if (node->type == efi::device_path::kMessaging) {
      if (node->subtype != kMessagingUsb) break;
      usb = true;
    } else if (node->type == efi::device_path::kMedia && node->subtype == kMediaCdRom) {
      return false;
    }
    node = reinterpret_cast<const efi::DevicePath*>(reinterpret_cast<const uint8_t*>(node) + node->Length());
  }
  return usb;
}

// The caller closes the root it gets; null stands for any failure.
efi::FileProtocol* OpenRoot(efi::Handle volume) {
  efi::SimpleFileSystem* file_system = nullptr;
  efi::FileProtocol* root = nullptr;
  if (efi::IsError(platform::Boot().HandleProtocol(volume, &efi::kSimpleFileSystemProtocolGuid,
                                                   reinterpret_cast<void**>(&file_system))) ||
      !file_system || efi::IsError(file_system->OpenVolume(file_system, &root)))
    return nullptr;
  return root;
}

// The volume size in MiB; false when it cannot be read.
bool VolumeMebibytes(efi::FileProtocol* root, uint64_t* mebibytes) {
  // Aligned because the 64-bit fields are read in place. A label too long for the buffer makes the
  // call fail, and the volume is then listed without a size.
  alignas(8) uint8_t buffer[kFileSystemInfoBuffer] = {};
  uint64_t size = sizeof(buffer);
  if (efi::IsError(root->GetInfo(root, &efi::kFileSystemInfoGuid, &size, buffer))) return false;
  *mebibytes = reinterpret_cast<const efi::FileSystemInfo*>(buffer)->volume_size / kMebibyte;
  return true;
}

// Case counts. An empty pattern matches any name that is not empty.
bool Contains(const char16_t* name, const char16_t* pattern) {
  for (; *name; name++) {
    size_t i = 0;
    while (pattern[i] && name[i] == pattern[i]) i++;
    if (!pattern[i]) return true;
  }
  return false;
}

}  // namespace

efi::Status ScanFileSystems(FileSystemList& list) {
  list = FileSystemList{};
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  if (efi::IsError(platform::Boot().LocateHandleBuffer(
          efi::LocateSearch::ByProtocol, &efi::kSimpleFileSystemProtocolGuid, nullptr, &count, &handles)))
    return EFI_UNSUPPORTED;
  // Sized for the worst case, all volumes on USB, so the loop below can index without further
  // checks.
  bool room = list.handles.Resize(count) && list.usb.Resize(count) && list.names.Resize(count) &&
              list.names_with_size.Resize(count) && list.usb_index.Resize(count) &&
              list.usb_names.Resize(count);
  if (!room) {
    engine::DebugLog("Volumes: no memory to list %d volumes\n", int(count));
    list = FileSystemList{};
    // Skips the loop but still reaches FreePool; the empty list then gives EFI_UNSUPPORTED.
    count = 0;
  }
  for (uint64_t j = 0; j < count; j++) {
    size_t index = list.volume_count++;
    list.handles[index] = handles[j];
    void* path = nullptr;
    bool usb =
        !efi::IsError(platform::Boot().HandleProtocol(handles[j], &efi::kDevicePathProtocolGuid, &path)) &&
        IsUsbPath(static_cast<const efi::DevicePath*>(path));
    LineIn(list.names[index]).Add(u"fs").Number(index).Add(u":\\");
    // The drive list names every volume; one whose size cannot be told goes by its name alone.
    Line with_size = LineIn(list.names_with_size[index]);
    efi::FileProtocol* root = OpenRoot(handles[j]);
    uint64_t mebibytes = 0;
    bool sized = root && VolumeMebibytes(root, &mebibytes);
    if (root) efi::Ignore(root->Close(root));
    if (sized)
      with_size.Add(u"fs").Number(index).Add(u":\\ [").Number(mebibytes).Add(u" MB]");
    else
      with_size.Add(list.names[index]);
    // A volume that does not open keeps its place and number in the list but is not offered as a
    // USB drive.
    if (!root) continue;
    if (!usb) continue;
    list.usb[index] = true;
    size_t ordinal = list.usb_count++;
    // Leads from the USB ordinal back to the volume: with fs1 and fs2 on USB, the entries are 1
    // and 2.
    list.usb_index[ordinal] = index;
    LineIn(list.usb_names[ordinal]).Add(list.names[index]);
  }
  // LocateHandleBuffer allocates the array and leaves it to the caller to free.
  efi::Ignore(platform::Boot().FreePool(handles));
  return list.volume_count ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

// "fs12:\a" gives 12, and a path without digits gives 0, the first volume. Reading stops at the
// colon, so digits in a folder name do not count.
uint64_t ParseFsIndex(std::span<const char16_t> path) {
  size_t end = 0;
  while (end < path.size() && path[end] && path[end] != u':') end++;
  size_t at = 0;
  while (at < end && (path[at] == u'f' || path[at] == u's' || path[at] == u' ')) at++;
  uint64_t value = 0;
  bool any = false;
  for (; at < end && path[at] >= u'0' && path[at] <= u'9'; at++) {
    uint64_t digit = uint64_t(path[at] - u'0');
    // Tested before multiplying, so the value cannot wrap to a valid index. UINT64_MAX is past any
    // volume count, and OpenVolumeFile turns it away.
    if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
    value = value * 10 + digit, any = true;
  }
  return any ? value : 0;
}

efi::FileProtocol* OpenVolumeFile(const FileSystemList& list, const char16_t* path, uint64_t mode) {
  if (!list.volume_count || !path) return nullptr;
  size_t length = 0;
  while (path[length]) length++;
  uint64_t index = ParseFsIndex({path, length});
  if (index >= list.volume_count) return nullptr;
  const char16_t* name = path;
  while (*name && *name != u'\\') name++;
  if (!*name) return nullptr;
  // A folder path keeps its closing backslash on screen; some file systems refuse it when opening.
  char16_t opened[kPathLength];
  size_t n = 0;
  for (; name[n]; n++) {
    // A path that is too long fails instead of opening a shortened name.
    if (n + 1 >= kPathLength) return nullptr;
    opened[n] = name[n];
  }
  // "\EFI\" is opened as "\EFI", while the root folder "\" keeps its only character.
  if (n > 1 && opened[n - 1] == u'\\') n--;
  opened[n] = 0;
  efi::FileProtocol* root = OpenRoot(list.handles[index]);
  if (!root) return nullptr;
  efi::FileProtocol* file = nullptr;
  if (efi::IsError(root->Open(root, &file, opened, mode, 0))) file = nullptr;
  // The opened file stays usable after its root is closed.
  efi::Ignore(root->Close(root));
  if (file && mode == kOpenRead && efi::IsError(file->SetPosition(file, 0))) {
    efi::Ignore(file->Close(file));
    return nullptr;
  }
  return file;
}

// On success `out` holds the whole file; on failure it is empty. A file of 0 bytes counts as a
// failure.
bool ReadWholeFile(efi::FileProtocol* file, net::OwnedBytes* out) {
  out->Reset();
  if (!file || efi::IsError(file->SetPosition(file, 0))) return false;
  net::OwnedBytes info;
  uint64_t size = kFileInfoBuffer;
  if (!info.Allocate(size)) return false;
  efi::Status status = file->GetInfo(file, &efi::kFileInfoGuid, &size, info.data());
  // The call has put the needed size into `size`, so one larger try follows.
  if (status == EFI_BUFFER_TOO_SMALL) {
    if (!info.Allocate(size)) return false;
    status = file->GetInfo(file, &efi::kFileInfoGuid, &size, info.data());
  }
  if (efi::IsError(status) || size < kFileInfoHeader) return false;
  uint64_t file_size = reinterpret_cast<const efi::FileInfo*>(info.data())->file_size;
  if (file_size == 0 || !out->Allocate(size_t(file_size))) return false;
  uint64_t read = file_size;
  // Read reports how much it delivered; a short read is refused, so no partial file gets through.
  if (efi::IsError(file->Read(file, &read, out->data())) || read != file_size) {
    out->Reset();
    return false;
  }
  return true;
}

// Folders are kept whatever their name, files only when the name contains one of the patterns.
// False means that the folder did not open or memory ran out; in the second case `out` keeps the
// entries found so far.
bool ListFolderEntries(const FileSystemList& list, const char16_t* folder, const char16_t* const patterns[2],
                       FolderListing* out) {
  out->count = 0;
  out->entries.Reset();
  efi::FileProtocol* directory = OpenVolumeFile(list, folder, kOpenRead);
  if (!directory) return false;
  net::OwnedBytes buffer;
  uint64_t capacity = kFileInfoBuffer;
  bool ok = buffer.Allocate(capacity);
  while (ok) {
    // Set anew on each pass, since Read replaces it with the bytes it used.
    uint64_t size = capacity;
    efi::Status status = directory->Read(directory, &size, buffer.data());
    // The directory's position has not moved, so the next pass reads the same entry. The demand
    // for a larger size keeps this from looping forever.
    if (status == EFI_BUFFER_TOO_SMALL && size > capacity) {
      capacity = size;
      ok = buffer.Allocate(capacity);
      continue;
    }
    // At the end of the directory Read succeeds with size 0.
    if (efi::IsError(status) || size < kFileInfoHeader) break;
    const auto* info = reinterpret_cast<const efi::FileInfo*>(buffer.data());
    const char16_t* name = info->file_name;
    bool is_directory = (info->attribute & efi::file_attribute::kDirectory) != 0;
    // Only "." is dropped; ".." stays in the list as the way up.
    if (name[0] == u'.' && name[1] == 0) continue;
    if (!is_directory && !Contains(name, patterns[0]) && !Contains(name, patterns[1])) continue;
    FolderEntry* kept = out->entries.Append();
    if (!kept) {
      engine::DebugLog("Folder: no memory past %d entries\n", int(out->count));
      ok = false;
      break;
    }
    out->count++;
    FolderEntry& entry = *kept;
    LineIn(entry.name).Add(name);
    entry.directory = is_directory;
    entry.size = is_directory ? 0 : info->file_size;
    entry.modified = info->modification_time;
  }
  efi::Ignore(directory->Close(directory));
  return ok;
}

}  // namespace update
