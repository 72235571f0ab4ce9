#include "frontend/board/profile_folder.h"

#include "engine/core/format.h"
#include "engine/core/pool.h"
#include "platform/byte_reader.h"

namespace frontend::board {
namespace {

constexpr char16_t kSeparator = u'\\';
// A file record: its size, the sizes of the file, the three times, the attributes, then the name.
constexpr size_t kRecordSizeAt = 0, kFileSizeAt = 8, kModifiedAt = 56, kAttributeAt = 72, kNameAt = 80;
constexpr size_t kFirstBuffer = 512, kLargestRecord = 64 * 1024;
constexpr size_t kLineChars = 400;

bool Contains(const std::u16string& name, std::u16string_view part) {
  return name.find(part) != std::u16string::npos;
}

efi::Time ReadTime(const platform::ByteReader& r, size_t at) {
  efi::Time t{};
  t.year = r.PeekAt<uint16_t>(at);
  t.month = r.PeekAt<uint8_t>(at + 2);
  t.day = r.PeekAt<uint8_t>(at + 3);
  t.hour = r.PeekAt<uint8_t>(at + 4);
  t.minute = r.PeekAt<uint8_t>(at + 5);
  return t;
}

}  // namespace

bool ProfileFolder::Enter(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u".." || Contains(name, u"\\") || Contains(name, u"/") ||
      Contains(name, u":"))
    return false;
  if (Path().size() + name.size() + 1 > kMaxPathChars) return false;
  folders_.push_back(name);
  return true;
}

std::u16string ProfileFolder::Relative() const {
  std::u16string out;
  for (const std::u16string& f : folders_) out += f + kSeparator;
  return out;
}

bool ListProfileFolder(efi::FileProtocol* folder, std::vector<FolderEntry>* out) {
  out->clear();
  if (!folder || efi::IsError(folder->SetPosition(folder, 0))) return false;
  size_t capacity = kFirstBuffer;
  engine::PoolPtr<uint8_t> buffer(static_cast<uint8_t*>(engine::PoolAllocZero(capacity)));
  while (buffer) {
    uint64_t size = capacity;
    efi::Status status = folder->Read(folder, &size, buffer.get());
    if (status == EFI_BUFFER_TOO_SMALL && size > capacity && size <= kLargestRecord) {
      capacity = size_t(size);
      buffer.reset(static_cast<uint8_t*>(engine::PoolAllocZero(capacity)));
      continue;
    }
    if (efi::IsError(status)) return false;
    if (size == 0) return true;  // the end of the folder
    platform::ByteReader r(buffer.get(), size_t(size));
    if (size < kNameAt + sizeof(char16_t) || r.PeekAt<uint64_t>(kRecordSizeAt) > size) return false;
    FolderEntry entry;
    entry.size = r.PeekAt<uint64_t>(kFileSizeAt);
    entry.modified = ReadTime(r, kModifiedAt);
    entry.folder = (r.PeekAt<uint64_t>(kAttributeAt) & efi::file_attribute::kDirectory) != 0;
    for (size_t at = kNameAt; at + sizeof(char16_t) <= size; at += sizeof(char16_t)) {
      char16_t c = r.PeekAt<uint16_t>(at);
      if (!c) break;
      entry.name += c;
    }
    bool listed =
        entry.folder ? entry.name != u"." : Contains(entry.name, u".cmo") || Contains(entry.name, u".CMO");
    if (listed && !entry.name.empty()) out->push_back(std::move(entry));
  }
  return false;
}

std::u16string FolderLine(const FolderEntry& e) {
  char16_t stamp[32] = {};
  engine::FormatWideSized(stamp, sizeof stamp / sizeof stamp[0], u"%02d/%02d/%d %02d:%02d",
                          int32_t(e.modified.month), int32_t(e.modified.day), int32_t(e.modified.year),
                          int32_t(e.modified.hour), int32_t(e.modified.minute));
  char16_t line[kLineChars] = {};
  if (e.folder)
    engine::FormatWideSized(line, kLineChars, u"%s          %s        %s", stamp, u"<DIR>", e.name.c_str());
  else
    engine::FormatWideSized(line, kLineChars, u"%s     %10d        %s", stamp, uint32_t(e.size),
                            e.name.c_str());
  return line;
}

}  // namespace frontend::board
