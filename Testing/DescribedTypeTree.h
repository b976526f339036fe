// Type trees as the independent golden writer describes them, one node a
// line: two spaces a level, then type, name, version, flags (hex) and byte
// size. `DescribeTypeTree` writes a tree in that form, `ReadDescribedTypeTree`
// builds a tree from it, so that data of older layouts can be read through
// the tree that wrote it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

inline void DescribeTypeTree(const TypeTreeIterator& node, int level, std::string& out)
{
    const TypeTreeEntry& entry = *node.GetNode();
    out += std::string(static_cast<size_t>(level) * 2, ' ') +
           Format("%s %s %d 0x%x %d\n", node.Type(), node.Name(), entry.m_Version, static_cast<UInt32>(entry.m_MetaFlag), entry.m_ByteSize);
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        DescribeTypeTree(child, level + 1, out);
}

inline void ReadDescribedTypeTree(const std::string& text, TypeTree& tree)
{
    tree.Reset();
    std::vector<size_t> parents;
    size_t start = 0;
    bool first = true;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        const size_t level = line.find_first_not_of(' ') / 2;
        std::vector<std::string> words;
        for (size_t at = level * 2; at < line.size();)
        {
            const size_t space = line.find(' ', at);
            words.push_back(line.substr(at, space == std::string::npos ? std::string::npos : space - at));
            at = space == std::string::npos ? line.size() : space + 1;
        }
        ASSERT_GE(words.size(), 5u) << line;
        std::string type = words[0];
        for (size_t i = 1; i + 4 < words.size(); ++i)
            type += " " + words[i];
        parents.resize(level);
        const size_t index = first ? 0 : tree.AddChild(parents.back());
        first = false;
        const TypeTreeIterator node(&tree, index);
        tree.AssignTypeString(node, type.c_str());
        tree.AssignNameString(node, words[words.size() - 4].c_str());
        TypeTreeEntry& entry = tree.GetNodeMutable(index);
        entry.m_Version = static_cast<SInt16>(std::stoi(words[words.size() - 3]));
        entry.m_MetaFlag = static_cast<UInt32>(std::stoul(words[words.size() - 2], nullptr, 16));
        entry.m_ByteSize = std::stoi(words[words.size() - 1]);
        entry.m_IsArray = type == "Array" ? 1 : 0;
        entry.m_Index = static_cast<SInt32>(index);
        parents.push_back(index);
    }
}
