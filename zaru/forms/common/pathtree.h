#pragma once

// A tree built from path names ("A\B\C") that arrive sorted, as the bookmark tree and the
// product-type tree store their entries: each level is a node, levels shared with the entry
// before reuse its nodes. A node is reused only when its whole leading path matches, so "B"
// after "A\B", or "AB\C" after "B\C", gets nodes of its own.

#include "zaru/core/zaru_global.h"

#include <string>
#include <string_view>
#include <vector>

class ZARU_EXPORT TPathTree {
public:
    struct Node {
        std::string Text;
        int Parent = -1; // index of the parent node, -1 for a root
        int Level = 0; // 0 for a root
    };

    // Nodes in the order they are made, parents before children. Each name is split at "\" into
    // its non-empty parts, each without leading blanks and points; a name without parts adds no
    // node.
    static std::vector<Node> Build(const std::vector<std::string>& SortedNames);
    // The node's text preceded by its ancestors', joined by "\".
    static std::string PathOf(const std::vector<Node>& Nodes, int Index);
    static std::vector<std::string> Parts(std::string_view Name);
};
