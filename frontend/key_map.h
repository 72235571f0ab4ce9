// The front end's key map: console keys to the toolkit's action codes.
#pragma once
#include "gui/toolkit/app/input_sources.h"

namespace frontend {

class CFrontEndKeyMapper : public gui::IKeyMapper {
 public:
  gui::ActionCode Map(const gui::KeyRecord& key) override;
};

}  // namespace frontend
