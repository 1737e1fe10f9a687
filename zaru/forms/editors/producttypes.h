#pragma once

// The product types of a receipt type as a tree: each Dic_ProductType path ("group\type") is a
// branch, levels shared with the path before reuse its nodes (only when the whole leading path
// matches, so "A\B" then "B\X" gives two roots). The last node of each path is a type that can
// be ticked; nodes that only group others cannot. A record stores the ticked node texts, each
// followed by ";".

#include "zaru/core/zaru_global.h"

#include <string>
#include <vector>

class ZARU_EXPORT TProductTypes {
public:
    struct Node {
        std::string Text;
        int Parent = -1;
        int Level = 0;
        int RowNo = 0; // the path's number (from 1) for a type, 0 for a pure group
    };

    TProductTypes() = delete;

    static std::vector<Node> Build(const std::vector<std::string>& SortedPaths);
    // Texts, each followed by ";".
    static std::string Joined(const std::vector<std::string>& Texts);
    // Whether a node of this text is ticked by the stored value.
    static bool Ticked(const std::string& Stored, const std::string& Text);
};
