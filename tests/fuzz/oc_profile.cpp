// Overclocking profiles on a USB drive: any file named like one is read whole and handed to the board's
// profile module, and a typed name and an exported profile are saved. What is saved loads back unchanged.
#include <cstdint>
#include <cstring>
#include <vector>

#include "frontend/board/oc_profile.h"
#include "tests/host/machine.h"

namespace {

namespace fb = frontend::board;

constexpr size_t kDrivePathChars = 5;  // "fs0:\"
constexpr char16_t kStoredName[] = u"RAW.CMO";
// The first input byte: how many UCS-2 characters of name follow, and what the module answers.
constexpr uint8_t kNameMask = 0x1F;
constexpr int kAnswerShift = 5;
constexpr int64_t kAnswers[] = {fb::kProfileOk, fb::kProfileDamaged, fb::kProfileOtherPlatform,
                                fb::kProfileOtherCpuFamily, 7};

struct Module {
  std::vector<uint8_t> exported, imported;
  int64_t answer = fb::kProfileOk;
  bool imported_once = false;
};
Module g_module;

int64_t EFIAPI ProfileModule(uint32_t mode, uint64_t* size, void** buffer) {
  if (mode == uint32_t(fb::ProfileMode::kExport)) {
    *size = g_module.exported.size();
    *buffer = g_module.exported.empty() ? nullptr : g_module.exported.data();
    return g_module.answer;
  }
  g_module.imported.assign(static_cast<uint8_t*>(*buffer), static_cast<uint8_t*>(*buffer) + *size);
  g_module.imported_once = true;
  return g_module.answer;
}

struct Drive {
  host::Machine machine{host::Options{}};
  host::Volume& stick = machine.AddVolume({.label = "STICK"});
  efi::FileProtocol* root = nullptr;
  Drive() {
    auto* fs = static_cast<efi::SimpleFileSystem*>(
        machine.Protocol(stick.handle(), efi::kSimpleFileSystemProtocolGuid));
    efi::Ignore(fs->OpenVolume(fs, &root));
  }
  efi::FileProtocol* Open(const char16_t* name) {
    efi::FileProtocol* file = nullptr;
    return efi::IsError(root->Open(root, &file, name, efi::file_mode::kRead, 0)) ? nullptr : file;
  }
};

Drive& TheDrive() {
  static Drive drive;
  return drive;
}

fb::ProfileLoadResult Load(Drive& d, const char16_t* name) {
  efi::FileProtocol* file = d.Open(name);
  fb::ProfileLoadResult result = fb::LoadProfile(file, fb::ProfileCallback{&ProfileModule});
  if (file) efi::Ignore(file->Close(file));
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Drive& d = TheDrive();
  size_t pool = d.machine.PoolInUse();
  size_t name_chars = data[0] & kNameMask;
  g_module.answer = kAnswers[(data[0] >> kAnswerShift) % std::size(kAnswers)];
  std::vector<char16_t> typed(name_chars + 1, 0);
  size_t taken = std::min(name_chars * 2, size - 1);
  std::memcpy(typed.data(), data + 1, taken);
  std::vector<uint8_t> profile(data + 1 + taken, data + size);

  // A file that was put on the drive: the module sees exactly its bytes, or nothing when it is empty.
  g_module.imported_once = false;
  d.stick.WriteFile("\\RAW.CMO", profile);
  fb::ProfileLoadResult read = Load(d, kStoredName);
  if (profile.empty() != (read == fb::ProfileLoadResult::kUnreadable)) __builtin_trap();
  if (!profile.empty() && (!g_module.imported_once || g_module.imported != profile)) __builtin_trap();
  d.stick.Remove("\\RAW.CMO");

  // A typed name and an exported profile: a saved file loads back as it was exported.
  g_module.exported = profile;
  char16_t file_name[fb::kProfileNameChars + 8] = {};
  fb::ProfileSaveResult saved =
      fb::SaveProfile(d.root, kDrivePathChars, typed.data(), fb::ProfileCallback{&ProfileModule}, file_name);
  if (saved == fb::ProfileSaveResult::kSaved) {
    if (!file_name[0]) __builtin_trap();
    g_module.imported_once = false;
    if (Load(d, file_name) == fb::ProfileLoadResult::kUnreadable || g_module.imported != profile)
      __builtin_trap();
  }
  for (const std::string& name : d.stick.List("\\")) d.stick.Remove("\\" + name);
  if (d.machine.PoolInUse() != pool) __builtin_trap();
  return 0;
}
