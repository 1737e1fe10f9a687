/*
 * Lays the sorted paths out with TPathTree, then numbers the node that ends each path by the
 * path's position. Ticks are kept as plain text, which Joined writes and Ticked searches.
 */
#include "zaru/forms/editors/producttypes.h"

#include "zaru/forms/common/pathtree.h"

std::vector<TProductTypes::Node> TProductTypes::Build(const std::vector<std::string>& SortedPaths)
{
    const std::vector<TPathTree::Node> tree = TPathTree::Build(SortedPaths);
    std::vector<Node> nodes;
    nodes.reserve(tree.size());
    for (const TPathTree::Node& node : tree)
        nodes.push_back({node.Text, node.Parent, node.Level, 0});
    for (std::size_t row = 0; row < SortedPaths.size(); ++row) {
        std::string path;
        for (const std::string& part : TPathTree::Parts(SortedPaths[row]))
            path += (path.empty() ? "" : "\\") + part;
        if (path.empty())
            continue;
        // PathOf is compared with the path rebuilt from its parts, so stray separators in the
        // source text do not prevent a match.
        for (int n = static_cast<int>(tree.size()) - 1; n >= 0; --n)
            if (TPathTree::PathOf(tree, n) == path) {
                nodes[n].RowNo = static_cast<int>(row) + 1;
                break;
            }
    }
    return nodes;
}

std::string TProductTypes::Joined(const std::vector<std::string>& Texts)
{
    std::string joined;
    for (const std::string& text : Texts)
        joined += text + ";";
    return joined;
}

bool TProductTypes::Ticked(const std::string& Stored, const std::string& Text)
{
    // The added separators make whole texts match: "T1" is not found in "T12;", and a last entry
    // without ";" still is.
    return (";" + Stored + ";").find(";" + Text + ";") != std::string::npos;
}
