#pragma once

// One button of a related-item tab: the app link it opens, its caption and picture, its order and
// whether it acts only when the tab's grid has rows. The name is the key it is kept under and is
// not part of the stream.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <string>

class ZARU_EXPORT TContactItemAction {
public:
    std::string Name;
    std::string AppLink;
    std::string Caption;
    std::int32_t ImageIndex = 0;
    std::int32_t Order = 0;
    bool NeedData = false;

    // App link, caption (strings on the stream), image index, order (32 bits each), the flag
    // (one byte).
    void SaveToStream(TStream& Stream) const;
    void LoadFromStream(TStream& Stream);
};
