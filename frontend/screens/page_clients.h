// What the front page, the Boot page and the BBS page ask of the session that shows them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace frontend {

enum class FrontTile : uint8_t { EnterSetup, Exit, Shell, BootPage, BbsPage };
inline constexpr size_t kFrontTileCount = 5;
using FrontTileOrder = std::array<FrontTile, kFrontTileCount>;

class IFrontPageClient {
 public:
  virtual void OnFrontTile(FrontTile tile) = 0;

 protected:
  ~IFrontPageClient() = default;
};

class IBootPageClient {
 public:
  virtual void OnBootPageBack() = 0;

 protected:
  ~IBootPageClient() = default;
};

class IBbsPageClient {
 public:
  virtual void OnBbsPageBack() = 0;

 protected:
  ~IBbsPageClient() = default;
};

}  // namespace frontend
