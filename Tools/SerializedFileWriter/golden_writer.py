#!/usr/bin/env python3
"""Writes the golden serialized files the C++ reader and writer are checked
against. It is a second, independent writer: it builds the type trees, the
object bytes and the whole file from the byte layout alone (standard library
only), so that the C++ writer and reader cannot share one mistake.

Usage: golden_writer.py <output folder>

The objects are of the test asset class (registered class TextAsset) with
the fields: m_Name (string), m_Int (int), m_Float (float), m_Values
(vector of int), m_Text (string), m_Ref (PPtr<Object>), m_Refs (vector of
PPtr<Object>).

Layout choices shared with the C++ fixture writer: versions 9 and above put
the objects after the metadata at the next multiple of 16 (the data offset);
older versions put them after the 20-byte header; every object starts at the
next multiple of 8 (zero padding); the metadata of versions below 9 follows
the last object's bytes directly; the word skipped by versions 7 to 13 is 0;
the string before each external and the trailing string are empty.
"""

import os
import struct
import sys

# Offsets of the shared common-string buffer the tree strings refer to.
COMMON_STRINGS = {
    "AABB": 0, "AnimationClip": 5, "AnimationCurve": 19, "AnimationState": 34, "Array": 49, "Base": 55,
    "BitField": 60, "bitset": 69, "bool": 76, "char": 81, "ColorRGBA": 86, "Component": 96, "data": 106,
    "deque": 111, "double": 117, "dynamic_array": 124, "FastPropertyName": 138, "first": 155, "float": 161,
    "Font": 167, "GameObject": 172, "Generic Mono": 183, "GradientNEW": 196, "GUID": 208, "GUIStyle": 213,
    "int": 222, "list": 226, "long long": 231, "map": 241, "Matrix4x4f": 245, "MdFour": 256,
    "ZeruVizorozud": 263, "MonoScript": 277, "m_ByteSize": 288, "m_Curve": 299,
    "m_EditorClassIdentifier": 307, "m_EditorHideFlags": 331, "m_Enabled": 349, "m_ExtensionPtr": 359,
    "m_GameObject": 374, "m_Index": 387, "m_IsArray": 395, "m_IsStatic": 405, "m_MetaFlag": 416,
    "m_Name": 427, "m_ObjectHideFlags": 434, "m_PrefabInternal": 452, "m_PrefabParentObject": 469,
    "m_Script": 490, "m_StaticEditorFlags": 499, "m_Type": 519, "m_Version": 526, "Object": 536,
    "pair": 543, "PPtr<Component>": 548, "PPtr<GameObject>": 564, "PPtr<Material>": 581,
    "PPtr<ZeruVizorozud>": 596, "PPtr<MonoScript>": 616, "PPtr<Object>": 633, "PPtr<Prefab>": 646,
    "PPtr<Sprite>": 659, "PPtr<TextAsset>": 672, "PPtr<Texture>": 688, "PPtr<Texture2D>": 702,
    "PPtr<Transform>": 718, "Prefab": 734, "Quaternionf": 741, "Rectf": 753, "RectInt": 759,
    "RectOffset": 767, "second": 778, "set": 785, "short": 789, "size": 795, "SInt16": 800,
    "SInt32": 807, "SInt64": 814, "SInt8": 821, "staticvector": 827, "string": 840, "TextAsset": 847,
    "TextMesh": 857, "Texture": 866, "Texture2D": 874, "Transform": 884, "TypelessData": 894,
    "UInt16": 907, "UInt32": 914, "UInt64": 921, "UInt8": 928, "unsigned int": 934,
    "unsigned long long": 947, "unsigned short": 966, "vector": 981, "Vector2f": 988, "Vector3f": 997,
    "Vector4f": 1006, "m_ScriptingClassIdentifier": 1015, "": 1042,
}

HIDE_IN_EDITOR = 0x1
ALIGN_AFTER = 0x4000
CHILD_ALIGNS = 0x8000
CLASS_TEXT_ASSET = 49


class Node:
    def __init__(self, type_name, name, byte_size, flags=0, is_array=False, children=None):
        self.type_name = type_name
        self.name = name
        self.byte_size = byte_size
        self.flags = flags
        self.is_array = is_array
        self.children = children or []
        self.version = 1


def array_node(element, flags=0):
    return Node("Array", "Array", -1, flags, True, [Node("int", "size", 4, flags), element])


def string_node(name):
    # The characters' array is flagged 0x1 and followed by padding; the
    # string node records that a child aligns.
    array = array_node(Node("char", "data", 1, HIDE_IN_EDITOR), HIDE_IN_EDITOR)
    array.flags |= ALIGN_AFTER
    return Node("string", name, -1, CHILD_ALIGNS, children=[array])


def pptr_node(name, class_name="Object"):
    return Node("PPtr<%s>" % class_name, name, 12, children=[Node("int", "m_FileID", 4), Node("SInt64", "m_PathID", 8)])


def asset_tree():
    return Node("TextAsset", "Base", -1, CHILD_ALIGNS, children=[
        string_node("m_Name"),
        Node("int", "m_Int", 4),
        Node("float", "m_Float", 4),
        Node("vector", "m_Values", -1, children=[array_node(Node("int", "data", 4))]),
        string_node("m_Text"),
        pptr_node("m_Ref"),
        Node("vector", "m_Refs", -1, children=[array_node(pptr_node("data"))]),
    ])


def flatten(root):
    """Nodes in depth-first order as (level, index, node)."""
    out = []

    def visit(node, level):
        out.append((level, len(out), node))
        for child in node.children:
            visit(child, level + 1)

    visit(root, 0)
    return out


def blob_tree(root, e):
    strings = bytearray()
    offsets = {}

    def reference(text):
        if text in COMMON_STRINGS:
            return 0x80000000 | COMMON_STRINGS[text]
        if text not in offsets:
            offsets[text] = len(strings)
            strings.extend(text.encode() + b"\0")
        return offsets[text]

    nodes = bytearray()
    for level, index, node in flatten(root):
        type_ref = reference(node.type_name)
        name_ref = reference(node.name)
        nodes += struct.pack(e + "hBBIIiiI", node.version, level, 1 if node.is_array else 0, type_ref, name_ref,
                             node.byte_size, index, node.flags)
    count = len(flatten(root))
    return struct.pack(e + "II", count, len(strings)) + bytes(nodes) + bytes(strings)


def legacy_tree(root, fmt, e):
    index_of = {id(node): index for _, index, node in flatten(root)}

    def node_bytes(node):
        out = node.type_name.encode() + b"\0" + node.name.encode() + b"\0"
        out += struct.pack(e + "i", node.byte_size)
        if fmt == 2:
            out += struct.pack(e + "i", 0)
        if fmt != 3:
            out += struct.pack(e + "i", index_of[id(node)])
        out += struct.pack(e + "ii", 1 if node.is_array else 0, node.version)
        if fmt != 3:
            out += struct.pack(e + "I", node.flags)
        out += struct.pack(e + "i", len(node.children))
        for child in node.children:
            out += node_bytes(child)
        return out

    return node_bytes(root)


def tree_bytes(root, version, e):
    return blob_tree(root, e) if version == 10 or version >= 12 else legacy_tree(root, version, e)


def string_bytes(text, e):
    data = text.encode()
    out = struct.pack(e + "i", len(data)) + data
    return out + b"\0" * (-len(out) % 4)


def asset_bytes(asset, e):
    out = string_bytes(asset["name"], e)
    out += struct.pack(e + "i", asset["int"])
    out += struct.pack(e + "f", asset["float"])
    out += struct.pack(e + "i", len(asset["values"]))
    for value in asset["values"]:
        out += struct.pack(e + "i", value)
    out += string_bytes(asset["text"], e)
    out += struct.pack(e + "iq", *asset["ref"])
    out += struct.pack(e + "i", len(asset["refs"]))
    for ref in asset["refs"]:
        out += struct.pack(e + "iq", *ref)
    return out


def hash_words(raw, e):
    # Four 32-bit words taken from the hash's bytes in memory order.
    return struct.pack(e + "4I", *struct.unpack("<4I", raw))


def align_up(value, alignment):
    return (value + alignment - 1) // alignment * alignment


def write_file(version, big_endian, type_trees, objects, types, script_types, externals,
               engine_version="5.0.0f2", platform=2):
    """objects: list of (local ID, class ID, type ID, script type index, bytes), ascending local IDs.
    types: list of (type ID, tree, old-type hash, script ID), ascending type IDs."""
    e = ">" if big_endian else "<"
    after_header = version >= 9

    # Object placement.
    starts = []
    position = 0 if after_header else 20
    for _, _, _, _, data in objects:
        position = align_up(position, 8)
        starts.append(position)
        position += len(data)

    meta = bytearray()
    if version >= 7:
        meta += engine_version.encode() + b"\0"
    if version >= 8:
        meta += struct.pack(e + "i", platform)
    if version >= 13:
        meta += struct.pack(e + "B", 1 if type_trees else 0)
        meta += struct.pack(e + "i", len(types))
        for type_id, tree, old_hash, script_id in types:
            meta += struct.pack(e + "i", type_id)
            if type_id < 0:
                meta += hash_words(script_id, e)
            meta += hash_words(old_hash, e)
            if type_trees:
                meta += tree_bytes(tree, version, e)
    else:
        written = types if type_trees else []
        meta += struct.pack(e + "i", len(written))
        for type_id, tree, _, _ in written:
            meta += struct.pack(e + "i", type_id) + tree_bytes(tree, version, e)
    if 7 <= version <= 13:
        meta += struct.pack(e + "i", 0)
    meta += struct.pack(e + "i", len(objects))
    for (local_id, class_id, type_id, script_index, data), start in zip(objects, starts):
        if version >= 14:
            meta += b"\0" * (-len(meta) % 4)
            meta += struct.pack(e + "q", local_id)
        else:
            meta += struct.pack(e + "i", local_id)
        meta += struct.pack(e + "IIiHh", start, len(data), type_id, class_id, script_index)
    if version >= 11:
        meta += struct.pack(e + "i", len(script_types))
        for file_index, local_id in script_types:
            meta += struct.pack(e + "i", file_index)
            if version >= 14:
                meta += b"\0" * (-len(meta) % 4)
                meta += struct.pack(e + "q", local_id)
            else:
                meta += struct.pack(e + "i", local_id)
    meta += struct.pack(e + "i", len(externals))
    for path, guid, ext_type in externals:
        if version >= 6:
            meta += b"\0"
        if version >= 5:
            meta += struct.pack(e + "4I", *guid) + struct.pack(e + "i", ext_type)
        meta += path.encode() + b"\0"
    if version >= 5:
        meta += b"\0"

    endian_byte = 1 if big_endian else 0
    if after_header:
        data_offset = align_up(20 + len(meta), 16)
        body = bytearray(meta) + b"\0" * (data_offset - 20 - len(meta))
        for (_, _, _, _, data), start in zip(objects, starts):
            body += b"\0" * (data_offset + start - 20 - len(body))
            body += data
        file_size = 20 + len(body)
        header = struct.pack(">IIII", len(meta), file_size, version, data_offset)
        header += bytes([endian_byte, 0, 0, 0])
        return header + bytes(body)

    body = bytearray()
    for (_, _, _, _, data), start in zip(objects, starts):
        body += b"\0" * (start - 20 - len(body))
        body += data
    body += bytes([endian_byte]) + meta
    file_size = 20 + len(body)
    header = struct.pack(">IIII", len(meta) + 1, file_size, version, 0) + b"\0\0\0\0"
    return header + bytes(body)


# The golden content.
EXTERNAL = ("sharedassets0.assets", (0xA1A2A3A4, 0xB1B2B3B4, 0xC1C2C3C4, 0xD1D2D3D4), 2)
SCRIPT_TYPE = (1, 11500)
ASSET_ONE = {"name": "GoldOne1", "int": 123456, "float": 1.5, "values": [1, -2, 0x01020304], "text": "text",
             "ref": (0, 2), "refs": [(1, 77), (0, 1)]}
ASSET_TWO = {"name": "GoldTwo!", "int": -7, "float": -0.25, "values": [], "text": "abcdefgh",
             "ref": (0, 0), "refs": []}
ASSET_SCRIPT = dict(ASSET_ONE, name="Script12")
TYPE_HASH = bytes(range(0x10, 0x20))
SCRIPT_ID = bytes(range(0x20, 0x30))
SCRIPT_HASH = bytes(range(0x30, 0x40))

GOLDEN_FILES = [
    ("golden_v14_le_trees.assets", 14, False, True),
    ("golden_v14_be_notrees.assets", 14, True, False),
    ("golden_v9_le_trees.assets", 9, False, True),
    ("golden_v8_le_trees.assets", 8, False, True),
    ("golden_v5_be_trees.assets", 5, True, True),
]


def golden_file(version, big_endian, type_trees):
    e = ">" if big_endian else "<"
    tree = asset_tree()
    objects = [
        (1, CLASS_TEXT_ASSET, CLASS_TEXT_ASSET, -1, asset_bytes(ASSET_ONE, e)),
        (2, CLASS_TEXT_ASSET, CLASS_TEXT_ASSET, -1, asset_bytes(ASSET_TWO, e)),
    ]
    types = [(CLASS_TEXT_ASSET, tree, TYPE_HASH, bytes(16))]
    script_types = []
    if version >= 11:
        objects.append((3, CLASS_TEXT_ASSET, -1, 0, asset_bytes(ASSET_SCRIPT, e)))
        types.insert(0, (-1, tree, SCRIPT_HASH, SCRIPT_ID))
        script_types.append(SCRIPT_TYPE)
    return write_file(version, big_endian, type_trees, objects, types, script_types, [EXTERNAL])


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, version, big_endian, type_trees in GOLDEN_FILES:
        with open(os.path.join(folder, name), "wb") as out:
            out.write(golden_file(version, big_endian, type_trees))
    return 0


if __name__ == "__main__":
    sys.exit(main())
