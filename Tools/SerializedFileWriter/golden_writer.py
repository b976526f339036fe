#!/usr/bin/env python3
"""Writes the golden serialized files the C++ reader and writer are checked
against. It is a second, independent writer: it builds the type trees, the
object bytes and the whole file from the byte layout alone (standard library
only), so that the C++ writer and reader cannot share one mistake.

Usage: golden_writer.py <output folder>
       golden_writer.py --meshes <output folder>   (the mesh records, see below)
       golden_writer.py --renderers <output folder>   (mesh renderer and filter records)
       golden_writer.py --materials <output folder>   (the material records, see below)
       golden_writer.py --particles <output folder>   (particle curve, gradient and settings records)
       golden_writer.py --muscleclips <output folder>   (a muscle clip blob with its size field)
       golden_writer.py --controllers <output folder>   (a controller constant with its size field, and the
                                                        controller asset, override and animator around it,
                                                        and a version-2 animator with its type tree)
       golden_writer.py --avatars <output folder>   (avatar constants with their size field and type trees)
       golden_writer.py --clips <output folder>   (animation clips of the current layout, compressed and not, and of versions 4 and 5 with their type trees)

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

import math
import os
import struct
import sys
import zlib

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


# ---------------------------------------------------------------------------
# Mesh records (class 43, version 8), written from the record's byte layout:
# the golden files of the mesh tests in Runtime/Graphics/Mesh/Tests/Data.

CLASS_MESH = 43


def to_f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def pack_bits(values, bits):
    """Values one after another, least significant bit first."""
    out = bytearray((len(values) * bits + 7) // 8)
    position = 0
    for value in values:
        for bit in range(bits):
            if (value >> bit) & 1:
                out[position >> 3] |= 1 << (position & 7)
            position += 1
    return bytes(out)


def packed_floats(values, bits, adjust):
    """(item count, range, start, bytes, bit size), in 32-bit float arithmetic."""
    if not values:
        return (0, 0.0, 0.0, b"", 0)
    low, high = min(values), max(values)
    span = to_f32(high - low)
    if span > 0 and adjust:
        bits = max(bits + math.ceil(math.log2(span)), 1)
    size = 0 if low == high else min(bits, 32)
    if size == 0:
        return (len(values), span, low, bytes((len(values) * size + 7) // 8), 0)
    top = to_f32(float((1 << size) - 1))
    scale = to_f32(1.0 / span)
    codes = []
    for value in values:
        t = min(max(to_f32(to_f32(value - low) * scale), 0.0), 1.0)
        codes.append(min(int(to_f32(to_f32(top * t) + 0.5)), (1 << size) - 1))
    return (len(values), span, low, pack_bits(codes, size), size)


def packed_ints(values):
    bits = max(values).bit_length() if values else 0
    return (len(values), pack_bits(values, bits), bits)


class Record:
    """A stream of fields; alignment is from the record's start."""

    def __init__(self, e):
        self.e = e
        self.out = bytearray()

    def put(self, fmt, *values):
        self.out += struct.pack(self.e + fmt, *values)

    def align(self):
        self.out += b"\0" * (-len(self.out) % 4)

    def string(self, text):
        data = text.encode()
        self.put("i", len(data))
        self.out += data
        self.align()

    def byte_array(self, data):
        self.put("i", len(data))
        self.out += data
        self.align()

    def float_vector(self, packed):
        count, span, start, data, bits = packed
        self.put("Iff", count, span, start)
        self.byte_array(data)
        self.put("B", bits)
        self.align()

    def int_vector(self, packed):
        count, data, bits = packed
        self.put("I", count)
        self.byte_array(data)
        self.put("B", bits)
        self.align()


EMPTY_FLOATS = (0, 0.0, 0.0, b"", 0)
EMPTY_INTS = (0, b"", 0)

# Four vertices of the unit square: position in stream 0, colour and the
# first texture coordinates in stream 1 (starting at 48, a multiple of 16).
GOLDEN_POSITIONS = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0), (0.0, 1.0, 0.0)]
GOLDEN_COLORS = [(10 * v, 20, 30, 255) for v in range(4)]
GOLDEN_INDICES = [0, 1, 2, 2, 3, 0]
GOLDEN_CHANNELS = [(0, 0, 0, 3), (0, 0, 0, 0), (1, 0, 2, 4), (1, 4, 0, 2)] + [(0, 0, 0, 0)] * 4


def golden_vertex_bytes(e):
    out = b"".join(struct.pack(e + "3f", *p) for p in GOLDEN_POSITIONS)
    for (x, y, _), color in zip(GOLDEN_POSITIONS, GOLDEN_COLORS):
        out += bytes(color) + struct.pack(e + "2f", x, y)
    return out


def mesh_record(e, compression=0, baked=(b"", b"")):
    r = Record(e)
    r.string("Golden")
    # One submesh of the six indices; its bounds are the square's.
    r.put("i", 1)
    r.put("IIiII", 0, len(GOLDEN_INDICES), 0, 0, 4)
    r.put("6f", 0.5, 0.5, 0.0, 0.5, 0.5, 0.0)
    r.put("iiii", 0, 0, 0, 0)  # blend-shape vertices, shapes, channels, full weights
    r.put("i", 0)  # bind poses
    r.put("i", 0)  # bone-name hashes
    r.put("I", 0x01020304)
    r.put("BBBB", compression, 1, 0, 0)
    r.align()
    compressed = compression != 0
    if compressed:
        r.byte_array(b"")
        r.put("i", 0)
        r.put("IIi", 0, 0, 8)
        r.out += bytes(32)
        r.put("i", 0)
    else:
        r.byte_array(b"".join(struct.pack(e + "H", i) for i in GOLDEN_INDICES))
        r.put("i", 0)
        r.put("IIi", 0x0D, 4, 8)
        for channel in GOLDEN_CHANNELS:
            r.out += bytes(channel)
        r.byte_array(golden_vertex_bytes(e))
    r.align()
    if compressed:
        # Quality row 1: positions 20 bits, normals 8, texture coordinates 16, colours 8.
        positions = [c for p in GOLDEN_POSITIONS for c in p]
        uv = [c for p in GOLDEN_POSITIONS for c in p[:2]]
        colors = [to_f32(c / 255.0) for color in GOLDEN_COLORS for c in color]
        vectors = [packed_floats(positions, 20, False), packed_floats(uv, 16, True), EMPTY_FLOATS, EMPTY_FLOATS]
        for vector in vectors:
            r.float_vector(vector)
        for vector in (EMPTY_INTS, EMPTY_INTS, EMPTY_INTS):  # weights, normal signs, tangent signs
            r.int_vector(vector)
        r.float_vector(packed_floats(colors, 8, False))
        r.int_vector(EMPTY_INTS)  # bone indices
        r.int_vector(packed_ints(GOLDEN_INDICES))
        r.put("I", 0x5)  # set 0, two components
    else:
        for _ in range(4):
            r.float_vector(EMPTY_FLOATS)
        for _ in range(3):
            r.int_vector(EMPTY_INTS)
        r.float_vector(EMPTY_FLOATS)
        for _ in range(2):
            r.int_vector(EMPTY_INTS)
        r.put("I", 0)
    r.put("6f", 0.5, 0.5, 0.0, 0.5, 0.5, 0.0)
    r.put("i", 0)
    r.byte_array(baked[0])
    r.byte_array(baked[1])
    return bytes(r.out)


def record_node(type_name, name, fields, version=1, flags=0):
    size = -1 if any(f.byte_size < 0 for f in fields) else sum(f.byte_size for f in fields)
    node = Node(type_name, name, size, flags, children=fields)
    node.version = version
    return node


def vector3_node(name):
    return record_node("Vector3f", name, [Node("float", axis, 4) for axis in "xyz"], flags=0x200000)


def aabb_node(name):
    return record_node("AABB", name, [vector3_node("m_Center"), vector3_node("m_Extent")])


def vector_node(name, element, flags=0):
    return Node("vector", name, -1, flags, children=[array_node(element)])


def old_mesh_tree():
    """A mesh record of version 5: separate vertex arrays, submeshes of version 1."""
    uint = lambda name: Node("unsigned int", name, 4)
    submesh = record_node("SubMesh", "data", [uint("firstByte"), uint("indexCount"), uint("isTriStrip"), uint("firstVertex"),
                                              uint("vertexCount"), aabb_node("localAABB")])
    keep_indices = Node("bool", "m_KeepIndices", 1, ALIGN_AFTER)
    index_array = array_node(Node("UInt8", "data", 1))
    index_array.flags |= ALIGN_AFTER
    influence = record_node("BoneInfluence", "data", [Node("float", "weight[%d]" % i, 4) for i in range(4)] +
                            [Node("int", "boneIndex[%d]" % i, 4) for i in range(4)])
    vector2 = record_node("Vector2f", "data", [Node("float", "x", 4), Node("float", "y", 4)])
    color = record_node("ColorRGBA", "data", [uint("rgba")], version=2)
    root = record_node("Mesh", "Base", [
        string_node("m_Name"),
        vector_node("m_SubMeshes", submesh),
        Node("UInt8", "m_MeshCompression", 1),
        Node("bool", "m_IsReadable", 1),
        Node("bool", "m_KeepVertices", 1),
        keep_indices,
        Node("vector", "m_IndexBuffer", -1, CHILD_ALIGNS, children=[index_array]),
        vector_node("m_Skin", influence),
        vector_node("m_Vertices", vector3_node("data")),
        vector_node("m_UV", vector2),
        vector_node("m_Colors", color),
        aabb_node("m_LocalAABB"),
    ], version=5, flags=CHILD_ALIGNS)
    return root


def old_mesh_bytes(e):
    r = Record(e)
    r.string("Old")
    r.put("i", 1)
    r.put("IIIII", 0, 4, 1, 0, 4)  # four indices forming one strip
    r.put("6f", 0.5, 0.5, 0.0, 0.5, 0.5, 0.0)
    r.put("BBBB", 0, 1, 0, 0)
    r.align()
    r.byte_array(b"".join(struct.pack(e + "H", i) for i in (0, 1, 3, 2)))
    r.put("i", 0)
    r.put("i", 4)
    for p in GOLDEN_POSITIONS:
        r.put("3f", *p)
    r.put("i", 4)
    for p in GOLDEN_POSITIONS:
        r.put("2f", *p[:2])
    r.put("i", 4)
    for color in GOLDEN_COLORS:
        r.out += bytes(color)  # the colour's bytes in stored order
    r.put("6f", 0.5, 0.5, 0.0, 0.5, 0.5, 0.0)
    return bytes(r.out)


MESH_GOLDEN_RECORDS = [
    ("golden_mesh_plain_le.bin", "<", 0, (b"", b"")),
    ("golden_mesh_plain_be.bin", ">", 0, (b"", b"")),
    ("golden_mesh_compressed_le.bin", "<", 1, (b"", b"")),
    ("golden_mesh_compressed_be.bin", ">", 1, (b"", b"")),
    ("golden_mesh_baked_le.bin", "<", 0, (b"\x01\x02\x03", b"\x04\x05\x06\x07\x08")),
]


def write_mesh_goldens(folder):
    os.makedirs(folder, exist_ok=True)
    for name, e, compression, baked in MESH_GOLDEN_RECORDS:
        with open(os.path.join(folder, name), "wb") as out:
            out.write(mesh_record(e, compression, baked))
    for name, big_endian in (("golden_mesh_v5_le.assets", False), ("golden_mesh_v5_be.assets", True)):
        e = ">" if big_endian else "<"
        objects = [(1, CLASS_MESH, CLASS_MESH, -1, old_mesh_bytes(e))]
        types = [(CLASS_MESH, old_mesh_tree(), bytes(16), bytes(16))]
        with open(os.path.join(folder, name), "wb") as out:
            out.write(write_file(14, big_endian, True, objects, types, [], []))


# A mesh renderer's record in the layout the renderer base stores: the
# component's game object, the renderer fields with their alignment, then the
# additional vertex streams. References hold instance IDs (m_FileID) with a
# zero m_PathID, as records written without file-local references do.
def pptr(r, instance_id):
    r.put("iq", instance_id, 0)


def mesh_renderer_record(e):
    r = Record(e)
    pptr(r, 0)                      # m_GameObject
    r.put("B", 1)                   # m_Enabled
    r.align()
    r.put("BB", 0, 1)               # m_CastShadows, m_ReceiveShadows
    r.align()
    r.put("HH", 0xFFFF, 7)          # m_LightmapIndex, m_LightmapIndexDynamic
    r.put("4f", 2.0, 3.0, 4.0, 5.0)  # m_LightmapTilingOffset
    r.put("4f", 1.0, 1.0, 0.0, 0.0)  # m_LightmapTilingOffsetDynamic
    r.put("i", 2)                   # m_Materials
    pptr(r, 0)
    pptr(r, 1234)
    r.put("i", 2)                   # m_SubsetIndices
    r.put("II", 9, 1)
    pptr(r, 4321)                   # m_StaticBatchRoot
    r.put("B", 0)                   # m_UseLightProbes
    r.align()
    r.put("i", 3)                   # m_ReflectionProbeUsage
    pptr(r, 0)                      # m_ProbeAnchor
    r.align()
    r.put("ih", 0, -12)             # m_SortingLayerID, m_SortingOrder
    r.align()
    pptr(r, 5678)                   # m_AdditionalVertexStreams
    return bytes(r.out)


def mesh_filter_record(e):
    r = Record(e)
    pptr(r, 0)                      # m_GameObject
    pptr(r, 8765)                   # m_Mesh
    return bytes(r.out)


def write_renderer_goldens(folder):
    os.makedirs(folder, exist_ok=True)
    for suffix, e in (("le", "<"), ("be", ">")):
        with open(os.path.join(folder, "golden_mesh_renderer_%s.bin" % suffix), "wb") as out:
            out.write(mesh_renderer_record(e))
        with open(os.path.join(folder, "golden_mesh_filter_%s.bin" % suffix), "wb") as out:
            out.write(mesh_filter_record(e))
# A material record (class 21, version 5) holds: its name, the shader
# reference (file ID, then a 64-bit path ID; no alignment between), the
# keyword text, aligned, the lightmap flags, the custom render queue, then the
# saved property sheet: three maps (textures, floats, colours), each a count
# and its pairs. A property name is its text (length, bytes, aligned); a
# texture entry is the texture reference, the scale and the offset.
GOLDEN_MATERIAL = {
    "name": "GoldenMaterial",
    "keywords": "KW_GOLD_A KW_GOLD_B",
    "lightmap_flags": 2,
    "queue": 2450,
    "textures": [("_MainTex", (2.0, 3.0), (0.5, 0.25))],
    "floats": [("_Gloss", 0.75)],
    "colors": [("_Color", (0.1, 0.2, 0.3, 0.4))],
}

# A sheet whose stream holds one name twice in each map: the reader keeps the
# first entry of each.
GOLDEN_REPEATED_SHEET = {
    "textures": [("_MainTex", (2.0, 2.0), (0.0, 0.0)), ("_MainTex", (4.0, 4.0), (1.0, 1.0))],
    "floats": [("_Gloss", 0.25), ("_Other", 1.5), ("_Gloss", 0.9)],
    "colors": [("_Color", (1.0, 0.5, 0.25, 1.0)), ("_Color", (0.0, 0.0, 0.0, 0.0))],
}


def property_sheet_bytes(r, sheet):
    r.put("i", len(sheet["textures"]))
    for name, scale, offset in sheet["textures"]:
        r.string(name)
        r.put("iq", 0, 0)  # no texture
        r.put("2f", *scale)
        r.put("2f", *offset)
    r.put("i", len(sheet["floats"]))
    for name, value in sheet["floats"]:
        r.string(name)
        r.put("f", value)
    r.put("i", len(sheet["colors"]))
    for name, color in sheet["colors"]:
        r.string(name)
        r.put("4f", *color)


def material_record(e, material):
    r = Record(e)
    r.string(material["name"])
    r.put("iq", 0, 0)  # no shader
    r.string(material["keywords"])
    r.put("Ii", material["lightmap_flags"], material["queue"])
    property_sheet_bytes(r, material)
    return bytes(r.out)


def write_material_goldens(folder):
    os.makedirs(folder, exist_ok=True)
    for name, e in (("golden_material_le.bin", "<"), ("golden_material_be.bin", ">")):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(material_record(e, GOLDEN_MATERIAL))
    r = Record("<")
    property_sheet_bytes(r, GOLDEN_REPEATED_SHEET)
    with open(os.path.join(folder, "golden_property_sheet_repeated_le.bin"), "wb") as out:
        out.write(bytes(r.out))


# ---------------------------------------------------------------------------
# Particle records, written from their layouts: the golden files of the
# particle tests in Runtime/ParticleSystem/Tests/Data. A keyed curve is its
# keys (a count, then time, value, in-slope and out-slope of each), then its
# pre- and post-wrap modes (int32 each). A min-max curve is "scalar", its max
# and min curves, "minMaxState" (int16), aligned. A gradient is its eight
# colour keys (four bytes r, g, b, a in every byte order), eight colour times
# and eight alpha times (uint16 each), the two key counts (one byte each),
# aligned; a min-max gradient is its max and min gradients, the min and max
# colours, "minMaxState" (int16), aligned. The system settings are three
# floats, the seed (uint32) and four bools, with no alignment after them.

GOLDEN_MINMAX_CURVE = {
    "scalar": 2.5,
    "max": ([(0.0, 1.0, 0.0, 2.0), (0.4, 3.0, -1.0, -1.0), (1.0, 2.0, 0.5, 0.0)], 1, 0),
    "min": ([(0.0, -1.0, 0.0, 0.0), (1.0, 0.5, 1.0, 1.0)], 2, 2),
    "state": 2,
}

GOLDEN_MINMAX_CURVE_FOUR_KEYS = {
    "scalar": -0.75,
    "max": ([(0.0, 0.0, 1.0, 1.0), (0.25, 1.0, 0.0, 0.0), (0.75, -1.0, 0.0, 0.0), (1.0, 0.0, 1.0, 1.0)], 2, 2),
    "min": ([(0.0, 4.0, 0.0, 0.0)], 2, 2),
    "state": 1,
}

GOLDEN_MINMAX_GRADIENT = {
    "max": ([(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0)] + [(0, 0, 0, 0)] * 5,
            [0, 32768, 65535] + [0] * 5, [0, 65535, 0] + [0] * 5, 3, 2),
    "min": ([(10, 20, 30, 255), (40, 50, 60, 200), (0, 0, 0, 100), (0, 0, 0, 50)] + [(0, 0, 0, 0)] * 4,
            [0, 65535] + [0] * 6, [0, 20000, 40000, 65535] + [0] * 4, 2, 4),
    "min_color": (10, 20, 30, 40),
    "max_color": (200, 150, 100, 50),
    "state": 3,
}

GOLDEN_READONLY_STATE = {
    "floats": (7.5, 0.25, 1.5),
    "seed": 0xDEADBEEF,
    "bools": (0, 1, 0, 0),  # looping, prewarm, playOnAwake, moveWithTransform
}


def keyed_curve(r, curve):
    keys, pre, post = curve
    r.put("i", len(keys))
    for key in keys:
        r.put("4f", *key)
    r.put("ii", pre, post)


def minmax_curve_record(e, curve):
    r = Record(e)
    r.put("f", curve["scalar"])
    keyed_curve(r, curve["max"])
    keyed_curve(r, curve["min"])
    r.put("h", curve["state"])
    r.align()
    return bytes(r.out)


def gradient(r, g):
    keys, color_times, alpha_times, color_count, alpha_count = g
    for key in keys:
        r.out += bytes(key)
    r.put("8H", *color_times)
    r.put("8H", *alpha_times)
    r.put("BB", color_count, alpha_count)
    r.align()


def minmax_gradient_record(e, g):
    r = Record(e)
    gradient(r, g["max"])
    gradient(r, g["min"])
    r.out += bytes(g["min_color"])
    r.out += bytes(g["max_color"])
    r.put("h", g["state"])
    r.align()
    return bytes(r.out)


def readonly_state_record(e, state):
    r = Record(e)
    r.put("3f", *state["floats"])
    r.put("I", state["seed"])
    r.put("4B", *state["bools"])
    return bytes(r.out)


# A whole particle system: the component's game-object reference (none), the
# settings inline, then the sixteen modules in their order, each starting
# with its "enabled" byte and an alignment; every value differs from the
# module's default and lies inside its consistency ranges.

def simple_curve(scalar, state, low, high):
    return {
        "scalar": scalar,
        "max": ([(0.0, high, 0.0, 0.0), (1.0, low, 0.0, 0.0)], 2, 2),
        "min": ([(0.0, low, 0.0, 0.0), (1.0, high, 0.0, 0.0)], 2, 2),
        "state": state,
    }


GOLDEN_SYSTEM_GRADIENT = {
    "max": ([(250, 10, 20, 255), (5, 240, 30, 200)] + [(0, 0, 0, 0)] * 6, [0, 65535] + [0] * 6, [0, 65535] + [0] * 6, 2, 2),
    "min": ([(1, 2, 3, 4), (5, 6, 7, 8)] + [(0, 0, 0, 0)] * 6, [0, 40000] + [0] * 6, [0, 30000] + [0] * 6, 2, 2),
    "min_color": (11, 22, 33, 44),
    "max_color": (99, 88, 77, 66),
    "state": 2,
}

GOLDEN_SYSTEM_STATE = {"floats": (3.0, 0.5, 2.0), "seed": 77, "bools": (0, 1, 0, 0)}


def module_start(r, enabled):
    r.put("B", enabled)
    r.align()


def put_curve(r, curve):
    r.put("f", curve["scalar"])
    keyed_curve(r, curve["max"])
    keyed_curve(r, curve["min"])
    r.put("h", curve["state"])
    r.align()


def put_gradient(r, g):
    gradient(r, g["max"])
    gradient(r, g["min"])
    r.out += bytes(g["min_color"])
    r.out += bytes(g["max_color"])
    r.put("h", g["state"])
    r.align()


def particle_system_record(e):
    r = Record(e)
    r.put("iq", 0, 0)  # m_GameObject
    r.put("3f", *GOLDEN_SYSTEM_STATE["floats"])
    r.put("I", GOLDEN_SYSTEM_STATE["seed"])
    r.put("4B", *GOLDEN_SYSTEM_STATE["bools"])
    # InitialModule: always written enabled; no alignment after its last field.
    module_start(r, 1)
    put_curve(r, simple_curve(4.0, 3, 0.5, 1.0))   # startLifetime
    put_curve(r, simple_curve(6.0, 0, 1.0, 1.0))   # startSpeed
    put_gradient(r, GOLDEN_SYSTEM_GRADIENT)       # startColor
    put_curve(r, simple_curve(0.25, 2, 0.0, 2.0))  # startSize
    put_curve(r, simple_curve(1.5, 1, 0.0, 1.0))   # startRotation
    r.put("ffi", 0.75, 0.5, 321)  # gravityModifier, inheritVelocity, maxNumParticles
    # ShapeModule (version 2).
    module_start(r, 0)
    r.put("i", 8)
    r.put("7f", 2.0, 30.0, 4.0, 1.5, 2.5, 3.5, 180.0)  # radius, angle, length, box, arc
    r.put("i", 2)       # placementMode
    r.put("iq", 0, 0)   # m_Mesh
    r.put("B", 1)       # randomDirection
    r.align()
    # EmissionModule.
    module_start(r, 0)
    r.put("i", 1)
    put_curve(r, simple_curve(12.0, 1, 0.0, 1.0))
    r.put("4H", 5, 6, 7, 8)
    r.put("4f", 0.1, 0.2, 0.3, 0.4)
    r.put("B", 3)
    r.align()
    # SizeModule, RotationModule, ColorModule.
    module_start(r, 1)
    put_curve(r, simple_curve(2.0, 1, 0.25, 1.0))
    module_start(r, 1)
    put_curve(r, simple_curve(3.0, 0, 1.0, 1.0))
    module_start(r, 1)
    put_gradient(r, GOLDEN_SYSTEM_GRADIENT)
    # UVModule.
    module_start(r, 1)
    put_curve(r, simple_curve(0.5, 1, 0.0, 1.0))
    r.put("4i", 4, 3, 1, 2)  # tilesX, tilesY, animationType, rowIndex
    r.put("f", 2.0)          # cycles
    r.put("B", 0)            # randomRow
    r.align()
    # VelocityModule.
    module_start(r, 1)
    put_curve(r, simple_curve(1.0, 0, 1.0, 1.0))
    put_curve(r, simple_curve(2.0, 0, 1.0, 1.0))
    put_curve(r, simple_curve(-3.0, 0, 1.0, 1.0))
    r.put("B", 1)
    r.align()
    # ForceModule.
    module_start(r, 1)
    put_curve(r, simple_curve(4.0, 0, 1.0, 1.0))
    put_curve(r, simple_curve(5.0, 1, 0.0, 1.0))
    put_curve(r, simple_curve(6.0, 0, 1.0, 1.0))
    r.put("BB", 1, 1)
    r.align()
    # ExternalForcesModule.
    module_start(r, 1)
    r.put("f", 2.5)
    # ClampVelocityModule: alignment before "dampen".
    module_start(r, 1)
    for scalar in (1.0, 2.0, 3.0, 4.0):
        put_curve(r, simple_curve(scalar, 0, 1.0, 1.0))
    r.put("BB", 1, 1)
    r.align()
    r.put("f", 0.5)
    # SizeBySpeedModule, RotationBySpeedModule, ColorBySpeedModule.
    module_start(r, 1)
    put_curve(r, simple_curve(1.5, 0, 1.0, 1.0))
    r.put("2f", 1.0, 5.0)
    module_start(r, 1)
    put_curve(r, simple_curve(2.5, 0, 1.0, 1.0))
    r.put("2f", 2.0, 6.0)
    module_start(r, 1)
    put_gradient(r, GOLDEN_SYSTEM_GRADIENT)
    r.put("2f", 3.0, 7.0)
    # CollisionModule: two alignments, "collidesWith" a BitField.
    module_start(r, 1)
    r.put("i", 1)
    for _ in range(6):
        r.put("iq", 0, 0)
    r.put("5f", 0.25, 1.5, 0.125, 0.5, 0.05)
    r.align()
    r.put("I", 0x0000FF0F)
    r.put("i", 2)
    r.align()
    r.put("f", 0.75)
    r.put("B", 1)
    # SubModule: six references, none set.
    module_start(r, 1)
    for _ in range(6):
        r.put("iq", 0, 0)
    return bytes(r.out)


def write_particle_goldens(folder):
    os.makedirs(folder, exist_ok=True)
    for suffix, e in (("le", "<"), ("be", ">")):
        records = {
            "golden_minmax_curve": minmax_curve_record(e, GOLDEN_MINMAX_CURVE),
            "golden_minmax_curve_four_keys": minmax_curve_record(e, GOLDEN_MINMAX_CURVE_FOUR_KEYS),
            "golden_minmax_gradient": minmax_gradient_record(e, GOLDEN_MINMAX_GRADIENT),
            "golden_readonly_state": readonly_state_record(e, GOLDEN_READONLY_STATE),
            "golden_particle_system": particle_system_record(e),
        }
        for name, data in records.items():
            with open(os.path.join(folder, "%s_%s.bin" % (name, suffix)), "wb") as out:
                out.write(data)


# The muscle clip blob of the animation tests' fixture: one streamed curve
# (a key at 0, then the end frame), one dense curve of two frames, one
# constant curve and a binding of one value; each curve mapped and with its
# start and stop values.
GOLDEN_STREAMED_WORDS = [("f", 0.0), ("i", 1), ("i", 0), ("f", 0.5), ("f", -1.0), ("f", 2.0), ("f", 3.0),
                         ("f", math.inf), ("i", 0)]


GOLDEN_VALUE_CONSTANTS = [(0xABCD1234, 7, 1, 2)]


def put_xform(r, t=(0, 0, 0, 0), q=(0, 0, 0, 1), s=(1, 1, 1, 1)):
    r.put("4f", *t)
    r.put("4f", *q)
    r.put("4f", *s)


def put_hand_pose(r, dof):
    put_xform(r)
    r.put("i", 20)
    r.put("20f", *dof)
    r.put("4f", 0, 0, 0, 0)


def muscle_clip_record(e, values=None):
    """m_MuscleClipSize, then a ClipMuscleConstant of version 2; `values` are
    the value constants of its binding (m_ID, m_TypeID, m_Type, m_Index)."""
    values = GOLDEN_VALUE_CONSTANTS if values is None else values
    r = Record(e)
    r.put("I", 4096)
    # m_DeltaPose: root, look-at position and weight, four goals, two hands,
    # 52 body muscles.
    put_xform(r)
    r.put("4f", 0, 0, 0, 0)
    r.put("4f", 0, 0, 0, 0)
    r.put("i", 4)
    for goal in range(4):
        put_xform(r)
        r.put("2f", 0, 0)
        r.put("4f", 0, 0, 0, 0)
        r.put("f", 0.125 if goal == 3 else 0)
    put_hand_pose(r, [0] * 20)
    put_hand_pose(r, [0] * 19 + [-0.5])
    r.put("i", 52)
    r.put("52f", *([0] * 51 + [0.75]))
    for _ in range(3):
        put_xform(r)
    r.put("4f", 1, 2, 3, 0)
    # m_Clip: streamed words and curve count, the dense part, the constants,
    # the binding.
    r.put("i", len(GOLDEN_STREAMED_WORDS))
    for fmt, value in GOLDEN_STREAMED_WORDS:
        r.put(fmt, value)
    r.put("I", 1)
    r.put("iIff", 2, 1, 30.0, 0.25)
    r.put("i", 2)
    r.put("2f", 1.0, 2.0)
    r.put("i", 1)
    r.put("f", 5.0)
    r.put("i", len(values))
    for value in values:
        r.put("4I", *value)
    r.put("6f", 0.5, 2.5, 0, 0, 0, 0)
    r.put("i", 134)
    r.put("134i", *[i % 4 - 1 for i in range(134)])
    r.put("i", 3)
    r.put("6f", 3, 4, 1, 2, 5, 5)
    # m_Mirror .. m_HeightFromFeet: loop time and height from feet set, the
    # vertical position not kept.
    r.put("10B", 0, 1, 0, 0, 0, 0, 0, 0, 0, 1)
    r.align()
    return bytes(r.out)


# An animation clip of the current layout (version 6): one curve of every
# kind, the golden muscle clip, a binding, a reference mapping and two events.
# The compressed form holds its one rotation key, the identity at time 0 with
# flat slopes, as the packed record: a zero time of zero bits, the identity's
# four bytes fb f7 df 7f, and four equal slopes of zero bits.
INTERNAL_CLAMP, INTERNAL_REPEAT = 2, 1


def put_curve_modes(r):
    r.put("ii", INTERNAL_CLAMP, INTERNAL_REPEAT)


def put_pptr(r, instance_id):
    r.put("iq", instance_id, 0)


def put_binding(r, path, attribute, class_id, custom_type=0):
    r.put("II", path, attribute)
    put_pptr(r, 0)
    r.put("HBB", class_id, custom_type, 0)


def clip_record(e, compressed, version=6, rebuilt_binding=False):
    """Version 6 is the current layout; version 5 data stores no m_Legacy and
    an animation type of 2 after the bounds. `rebuilt_binding` appends the
    binding a type-tree read rebuilds from the muscle clip's one value
    constant."""
    r = Record(e)
    r.string("GoldenClip")
    if version >= 6:
        r.put("B", 0)
    r.put("BB", 1 if compressed else 0, 1)
    r.align()
    if compressed:
        r.put("i", 0)
        r.put("i", 1)
        r.string("hips/spine")
        r.put("I", 1)
        r.byte_array(b"")
        r.put("B", 0)
        r.align()
        r.put("I", 1)
        r.byte_array(bytes([0xFB, 0xF7, 0xDF, 0x7F]))
        r.align()
        r.float_vector((4, 0.0, 0.0, b"", 0))
        r.put("ii", 8, 2)
    else:
        r.put("i", 1)
        r.put("i", 2)
        r.put("f4f4f4f", 0.0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0)
        r.put("f4f4f4f", 1.0, 0, 0.6, 0, 0.8, 0, 0.5, 0, 0, 0, 0.5, 0, 0)
        put_curve_modes(r)
        r.string("hips/spine")
        r.put("i", 0)
    # Position curve, then no scale curves.
    r.put("i", 1)
    r.put("i", 1)
    r.put("f3f3f3f", 0.5, 1, 2, 3, 0, 0, 0, 0, 0, 0)
    put_curve_modes(r)
    r.string("hips")
    r.put("i", 0)
    # Float curve on a light's intensity.
    r.put("i", 1)
    r.put("i", 2)
    r.put("4f", 0.0, 1.0, 0, 2.0)
    r.put("4f", 2.0, 5.0, 2.0, 0)
    put_curve_modes(r)
    r.string("m_Intensity")
    r.string("lamp")
    r.put("i", 108)
    put_pptr(r, 0)
    # Object-reference curve: two keys.
    r.put("i", 1)
    r.put("i", 2)
    r.put("f", 0.0)
    put_pptr(r, 77)
    r.put("f", 1.5)
    put_pptr(r, 0)
    r.string("m_Sprite")
    r.string("")
    r.put("i", 212)
    put_pptr(r, 0)
    r.put("fi", 24.0, 2)
    r.put("6f", 0, 1, 0, 0.5, 1, 0.5)
    if version == 5:
        r.put("i", 2)
    r.out += muscle_clip_record(e)
    # Bindings: a rotation and a muscle; the reference mapping.
    r.put("i", 3 if rebuilt_binding else 2)
    put_binding(r, 0x1234ABCD, 2, 4)
    put_binding(r, 0, 40, 95, 8)
    if rebuilt_binding:
        put_binding(r, 0, GOLDEN_VALUE_CONSTANTS[0][0], 95)
    r.put("i", 1)
    put_pptr(r, 77)
    # Events.
    r.put("i", 2)
    r.put("f", 0.25)
    r.string("Footstep")
    r.string("left")
    put_pptr(r, 0)
    r.put("fii", 0.5, 3, 1)
    r.put("f", 1.75)
    r.string("Land")
    r.string("")
    put_pptr(r, 77)
    r.put("fii", 0.0, 0, 0)
    return bytes(r.out)


# Version 4 data: the compression flag under its former name
# "m_UseCompression" and no other flag, no object-reference curves, no
# animation type (so the clip loads as legacy) and no bindings, which a read
# rebuilds from the muscle clip's value constants (the ten transform
# constants of one path and a muscle). Two float curves on the animator
# carry the former root-motion names; a third, on a light, keeps its name.
# `upgraded` writes the current layout of the clip a read gives.
GOLDEN_V4_PATH = 0x5EED0004
GOLDEN_V4_MUSCLE = 0x0BADF00D
TRANSFORM_KEYWORDS = ("PositionX", "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW",
                      "ScaleX", "ScaleY", "ScaleZ")
GOLDEN_V4_VALUES = [(GOLDEN_V4_PATH, zlib.crc32(k.encode()), 4, i) for i, k in enumerate(TRANSFORM_KEYWORDS)] + \
    [(GOLDEN_V4_MUSCLE, 0xC0FFEE, 0, 0)]
GOLDEN_V4_FLOATS = (("MotionT.x", "RootT.x", 95), ("MotionQ.w", "RootQ.w", 95), ("MotionT.x", "MotionT.x", 108))


def clip_v4_record(e, upgraded):
    r = Record(e)
    r.string("GoldenClipV4")
    r.put("BBB", 1, 1, 1) if upgraded else r.put("B", 1)
    r.align()
    r.put("i", 0)
    r.put("i", 1)
    r.string("hips/spine")
    r.put("I", 1)
    r.byte_array(b"")
    r.put("B", 0)
    r.align()
    r.put("I", 1)
    r.byte_array(bytes([0xFB, 0xF7, 0xDF, 0x7F]))
    r.align()
    r.float_vector((4, 0.0, 0.0, b"", 0))
    r.put("ii", 8, 2)
    r.put("i", 1)
    r.put("i", 1)
    r.put("f3f3f3f", 0.5, 1, 2, 3, 0, 0, 0, 0, 0, 0)
    put_curve_modes(r)
    r.string("hips")
    r.put("i", 0)
    r.put("i", len(GOLDEN_V4_FLOATS))
    for index, (old, new, class_id) in enumerate(GOLDEN_V4_FLOATS):
        r.put("i", 1)
        r.put("4f", 0.0, 0.25 * index, 0, 0)
        put_curve_modes(r)
        r.string(new if upgraded else old)
        r.string("" if class_id == 95 else "lamp")
        r.put("i", class_id)
        put_pptr(r, 0)
    if upgraded:
        r.put("i", 0)
    r.put("fi", 30.0, 1)
    r.put("6f", 0, 0.5, 0, 1, 0.5, 1)
    r.out += muscle_clip_record(e, GOLDEN_V4_VALUES)
    if upgraded:
        r.put("i", 4)
        for attribute in (1, 2, 3):
            put_binding(r, GOLDEN_V4_PATH, attribute, 4)
        put_binding(r, 0, GOLDEN_V4_MUSCLE, 95)
        r.put("i", 0)
    r.put("i", 1)
    r.put("f", 0.5)
    r.string("Step")
    r.string("")
    put_pptr(r, 0)
    r.put("fii", 0.0, 0, 0)
    return bytes(r.out)


# The clip's type tree, one line per node as golden_controller_tree.txt, for
# the current layout and for the version 4 and 5 data above.
FLOW = 0x200000


def cl_fixed(type_name, name, fields, version=1):
    node = Node(type_name, name, -1, children=fields)
    node.version = version
    sizes = [child.byte_size for child in fields]
    node.byte_size = sum(sizes) if all(size >= 0 for size in sizes) else -1
    return node


def cl_vec(type_name, name, components, flags=FLOW):
    return ctl_flagged(cl_fixed(type_name, name, [ctl_f(c) for c in components]), flags)


def cl_curve(name, value):
    key = cl_fixed("Keyframe", "data", [ctl_f("time"), value("value"), value("inSlope"), value("outSlope")])
    return cl_fixed("AnimationCurve", name, [ctl_vector("m_Curve", key), ctl_scalar("int", "m_PreInfinity"),
                                             ctl_scalar("int", "m_PostInfinity")], version=2)


def cl_quat(name):
    return cl_vec("Quaternionf", name, "xyzw")


def cl_vector3(name):
    return cl_vec("Vector3f", name, "xyz")


def cl_align(node):
    node.flags |= ALIGN_AFTER
    return node


def cl_packed(name, fields):
    return cl_fixed("PackedBitVector", name, fields)


def cl_bytes():
    vector = ctl_vector("m_Data", Node("UInt8", "data", 1))
    cl_align(vector.children[0])
    return vector


def cl_compressed_curve():
    u8 = lambda n: cl_align(Node("UInt8", n, 1))
    return cl_fixed("CompressedAnimationCurve", "data", [
        string_node("m_Path"),
        cl_packed("m_Times", [ctl_u("m_NumItems"), cl_bytes(), u8("m_BitSize")]),
        cl_packed("m_Values", [ctl_u("m_NumItems"), cl_bytes()]),
        cl_packed("m_Slopes", [ctl_u("m_NumItems"), ctl_f("m_Range"), ctl_f("m_Start"), cl_bytes(), u8("m_BitSize")]),
        ctl_scalar("int", "m_PreInfinity"), ctl_scalar("int", "m_PostInfinity")])


def cl_float_fields():
    return [string_node("attribute"), string_node("path"), ctl_scalar("int", "classID"), pptr_node("script", "MonoScript")]


def cl_xform(name):
    return cl_fixed("xform", name, [cl_fixed_float4("t"), cl_fixed_float4("q"), cl_fixed_float4("s")])


def cl_fixed_float4(name):
    return cl_fixed("float4", name, [ctl_f("x"), ctl_f("y"), ctl_f("z"), ctl_f("w")])


def cl_static(name, element):
    return Node("staticvector", name, -1, children=[array_node(element)])


def cl_hand(name):
    return cl_fixed("HandPose", name, [cl_xform("m_GrabX"), cl_static("m_DoFArray", ctl_f("data")), ctl_f("m_Override"),
                                       ctl_f("m_CloseOpen"), ctl_f("m_InOut"), ctl_f("m_Grab")])


def cl_muscle_clip():
    goal = cl_fixed("HumanGoal", "data", [cl_xform("m_X"), ctl_f("m_WeightT"), ctl_f("m_WeightR"), cl_fixed_float4("m_HintT"),
                                          ctl_f("m_HintWeightT")])
    pose = cl_fixed("HumanPose", "m_DeltaPose", [cl_xform("m_RootX"), cl_fixed_float4("m_LookAtPosition"),
                                                 cl_fixed_float4("m_LookAtWeight"), cl_static("m_GoalArray", goal),
                                                 cl_hand("m_LeftHandPose"), cl_hand("m_RightHandPose"),
                                                 cl_static("m_DoFArray", ctl_f("data"))])
    value = cl_fixed("ValueConstant", "data", [ctl_u("m_ID"), ctl_u("m_TypeID"), ctl_u("m_Type"), ctl_u("m_Index")])
    clip = cl_fixed("Clip", "data", [
        cl_fixed("StreamedClip", "m_StreamedClip", [ctl_vector("data", ctl_u("data")), ctl_u("curveCount")]),
        cl_fixed("DenseClip", "m_DenseClip", [ctl_scalar("int", "m_FrameCount"), ctl_u("m_CurveCount"), ctl_f("m_SampleRate"),
                                              ctl_f("m_BeginTime"), ctl_vector("m_SampleArray", ctl_f("data"))]),
        cl_fixed("ConstantClip", "m_ConstantClip", [ctl_vector("data", ctl_f("data"))]),
        Node("OffsetPtr", "m_Binding", -1, children=[cl_fixed("ValueArrayConstant", "data",
                                                              [ctl_vector("m_ValueArray", value)])])])
    delta = cl_fixed("ValueDelta", "data", [ctl_f("m_Start"), ctl_f("m_Stop")])
    fields = [pose, cl_xform("m_StartX"), cl_xform("m_LeftFootStartX"), cl_xform("m_RightFootStartX"),
              cl_fixed_float4("m_AverageSpeed"), Node("OffsetPtr", "m_Clip", -1, children=[clip])]
    fields += [ctl_f(n) for n in ("m_StartTime", "m_StopTime", "m_OrientationOffsetY", "m_Level", "m_CycleOffset",
                                  "m_AverageAngularSpeed")]
    fields += [cl_static("m_IndexArray", ctl_scalar("int", "data")), ctl_vector("m_ValueArrayDelta", delta)]
    fields += [ctl_b(n) for n in ("m_Mirror", "m_LoopTime", "m_LoopBlend", "m_LoopBlendOrientation", "m_LoopBlendPositionY",
                                  "m_LoopBlendPositionXZ", "m_KeepOriginalOrientation", "m_KeepOriginalPositionY",
                                  "m_KeepOriginalPositionXZ", "m_HeightFromFeet")]
    cl_align(fields[-1])
    return cl_fixed("ClipMuscleConstant", "m_MuscleClip", fields, version=2)


def cl_propagate(node):
    for child in node.children:
        cl_propagate(child)
        if child.flags & (ALIGN_AFTER | CHILD_ALIGNS):
            node.flags |= CHILD_ALIGNS


def clip_tree(version=6):
    hidden = lambda node: ctl_flagged(node, HIDE_IN_EDITOR)
    not_animatable = 0x10
    fields = [string_node("m_Name")]
    if version >= 6:
        fields.append(ctl_b("m_Legacy"))
    fields.append(ctl_flagged(ctl_b("m_Compressed" if version >= 5 else "m_UseCompression"), not_animatable))
    if version >= 5:
        fields.append(ctl_flagged(ctl_b("m_UseHighQualityCurve"), not_animatable))
    cl_align(fields[-1])
    quaternion_curve = cl_fixed("QuaternionCurve", "data", [cl_curve("curve", cl_quat), string_node("path")])
    vector3_curve = lambda: cl_fixed("Vector3Curve", "data", [cl_curve("curve", cl_vector3), string_node("path")])
    float_curve = cl_fixed("FloatCurve", "data", [cl_curve("curve", ctl_f)] + cl_float_fields())
    pptr_key = cl_fixed("PPtrKeyframe", "data", [ctl_f("time"), pptr_node("value")])
    pptr_curve = cl_fixed("PPtrCurve", "data", [ctl_vector("curve", pptr_key)] + cl_float_fields())
    fields += [hidden(ctl_vector("m_RotationCurves", quaternion_curve)),
               hidden(ctl_vector("m_CompressedRotationCurves", cl_compressed_curve())),
               hidden(ctl_vector("m_PositionCurves", vector3_curve())), hidden(ctl_vector("m_ScaleCurves", vector3_curve())),
               hidden(ctl_vector("m_FloatCurves", float_curve))]
    if version >= 5:
        fields.append(hidden(ctl_vector("m_PPtrCurves", pptr_curve)))
    bounds = cl_fixed("AABB", "m_Bounds", [cl_vector3("m_Center"), cl_vector3("m_Extent")])
    fields += [ctl_f("m_SampleRate"), ctl_scalar("int", "m_WrapMode"), bounds]
    if version == 5:
        fields.append(ctl_scalar("int", "m_AnimationType"))
    fields += [ctl_u("m_MuscleClipSize"), cl_muscle_clip()]
    if version >= 5:
        binding = cl_fixed("GenericBinding", "data", [ctl_u("path"), ctl_u("attribute"), pptr_node("script"),
                                                      Node("UInt16", "classID", 2), Node("UInt8", "customType", 1),
                                                      Node("UInt8", "isPPtrCurve", 1)])
        fields.append(cl_fixed("AnimationClipBindingConstant", "m_ClipBindingConstant", [
            ctl_vector("genericBindings", binding), ctl_vector("pptrCurveMapping", pptr_node("data"))]))
    event = cl_fixed("AnimationEvent", "data", [ctl_f("time"), cl_align(string_node("functionName")),
                                                cl_align(string_node("data")), pptr_node("objectReferenceParameter"),
                                                ctl_f("floatParameter"), ctl_scalar("int", "intParameter"),
                                                ctl_scalar("int", "messageOptions")])
    fields.append(hidden(ctl_vector("m_Events", event)))
    root = cl_fixed("AnimationClip", "Base", fields, version=version)
    cl_propagate(root)
    return root


def clip_tree_text(version=6):
    lines = []
    for level, _, node in flatten(clip_tree(version)):
        lines.append("%s%s %s %d 0x%x %d" % ("  " * level, node.type_name, node.name, node.version, node.flags, node.byte_size))
    return "\n".join(lines) + "\n"


def write_clip_goldens(folder):
    os.makedirs(folder, exist_ok=True)
    for suffix, e in (("le", "<"), ("be", ">")):
        for kind, compressed in (("plain", False), ("compressed", True)):
            with open(os.path.join(folder, "golden_clip_%s_%s.bin" % (kind, suffix)), "wb") as out:
                out.write(clip_record(e, compressed))
        records = {
            "golden_clip_v5": clip_record(e, False, version=5),
            "golden_clip_v5_upgraded": clip_record(e, False, rebuilt_binding=True),
            "golden_clip_v4": clip_v4_record(e, False),
            "golden_clip_v4_upgraded": clip_v4_record(e, True),
        }
        for name, data in records.items():
            with open(os.path.join(folder, "%s_%s.bin" % (name, suffix)), "wb") as out:
                out.write(data)
    for name, version in (("golden_clip_tree.txt", 6), ("golden_clip_v5_tree.txt", 5), ("golden_clip_v4_tree.txt", 4)):
        with open(os.path.join(folder, name), "w") as out:
            out.write(clip_tree_text(version))


def write_muscle_clip_goldens(folder):
    os.makedirs(folder, exist_ok=True)
    for suffix, e in (("le", "<"), ("be", ">")):
        with open(os.path.join(folder, "golden_muscle_clip_%s.bin" % suffix), "wb") as out:
            out.write(muscle_clip_record(e))


# The controller constant of the animation tests' fixture: two layers (the
# second masked and additive, without the inverse-kinematics pass, synced),
# one state machine, three parameters and their default values.
def put_layer(r, machine, motion_set, words, mask, binding, mode, weight, ik_pass, synced):
    r.put("II", machine, motion_set)
    r.put("II", *words)
    r.put("i", len(mask))
    for path_hash, mask_weight in mask:
        r.put("If", path_hash, mask_weight)
    r.put("I", binding)
    r.put("i", mode)
    r.put("f", weight)
    r.put("BB", ik_pass, synced)
    r.align()


def put_blend_tree_leaf(r, clip, duration, cycle_offset, mirror):
    """A node of version 2 without children: its three data records empty."""
    r.put("3I", 0, 0xFFFFFFFF, 0xFFFFFFFF)
    r.put("i", 0)
    r.put("i", 0)
    r.put("5i", 0, 0, 0, 0, 0)
    r.put("iB", 0, 0)
    r.align()
    r.put("I", clip)
    r.put("2f", duration, cycle_offset)
    r.put("B", mirror)
    r.align()


def put_state(r, transitions, tree_indices, leaves, trees, ids, speed, cycle_offset, flags):
    r.put("i", len(transitions))
    for put_transition in transitions:
        put_transition(r)
    r.put("i", len(tree_indices))
    for index in tree_indices:
        r.put("i", index)
    r.put("i", len(leaves))
    for leaf_ids, index_offset in leaves:
        r.put("i", len(leaf_ids))
        for leaf_id in leaf_ids:
            r.put("I", leaf_id)
        r.put("I", index_offset)
    r.put("i", len(trees))
    for put_tree in trees:
        put_tree(r)
    r.put("4I", *ids)
    r.put("2f", speed, cycle_offset)
    r.put("4B", *flags)
    r.align()


def put_fixture_transition(r):
    # One condition: mode 3 (greater) on parameter 0x5353 above 0.5.
    r.put("i", 1)
    r.put("IIff", 3, 0x5353, 0.5, 0.0)
    r.put("4I", 1, 0x7001, 0x7002, 0x7003)
    r.put("3f", 0.25, 0.125, 0.75)
    r.put("B", 1)
    r.align()
    r.put("i", 3)
    r.put("BB", 0, 1)
    r.align()


def put_fixture_tree(r):
    r.put("i", 1)
    put_blend_tree_leaf(r, 0, 1.0, 0.5, 1)


def put_state_machine(r):
    r.put("i", 2)
    put_state(r, [put_fixture_transition], [0], [([0x9001], 0)], [put_fixture_tree], (0x8001, 0x8002, 0x8003, 0x8004), 1.5, 0.25,
              (0, 1, 1, 0))
    # The second state plays nothing in its one motion set.
    put_state(r, [], [-1], [([], 0)], [], (0, 0, 0, 0), 1.0, 0.0, (1, 1, 0, 0))
    # No any-state transition; one entry selector leading to state 0.
    r.put("i", 0)
    r.put("i", 1)
    r.put("i", 1)
    r.put("Ii", 0, 0)
    r.put("IB", 0x6001, 1)
    r.align()
    r.put("II", 0, 1)


def controller_record(e):
    """m_ControllerSize, then a ControllerConstant."""
    r = Record(e)
    r.put("I", 2048)
    r.put("i", 2)
    put_layer(r, 0, 0, (0, 0), [], 0x1111, 0, 1.0, 1, 0)
    put_layer(r, 0xFFFFFFFF, 1, (0xF0F0F0F0, 0x07ABCDEF), [(0xAAAA0001, 1.0), (0xAAAA0002, 0.5)], 0x2222, 1, 0.25, 0, 1)
    r.put("i", 1)
    put_state_machine(r)
    # m_Values: identifier, type identifier, type, slot.
    r.put("i", 3)
    for value_id, value_type in ((0x5151, 1), (0x5252, 4), (0x5353, 3)):
        r.put("4I", value_id, 0, value_type, 0)
    # m_DefaultValues: one bool (padded), int, float and position; no
    # rotations or scales.
    r.put("iB", 1, 1)
    r.align()
    r.put("ii", 1, -7)
    r.put("if", 1, 2.5)
    r.put("i4f", 1, 1.0, 2.0, 3.0, 4.0)
    r.put("ii", 0, 0)
    return bytes(r.out)


# The type tree of the controller's owner (its size field and the constant),
# from the records' layouts: one line per node, "type name version flags",
# indented two spaces a level.
FLOW_STYLE = 0x200000


def ctl_scalar(type_name, name):
    return Node(type_name, name, 4 if type_name != "bool" else 1)


def ctl_record(type_name, name, fields, version=1, aligned=False):
    node = Node(type_name, name, -1, children=fields)
    node.version = version
    if aligned:
        fields[-1].flags |= ALIGN_AFTER
        node.flags |= CHILD_ALIGNS
    return node


def ctl_vector(name, element):
    return Node("vector", name, -1, children=[array_node(element)])


def ctl_pointer(name, make):
    return Node("OffsetPtr", name, -1, children=[make("data")])


def ctl_flagged(node, flags):
    node.flags |= flags
    for child in node.children:
        ctl_flagged(child, flags)
    return node


def ctl_u(name):
    return ctl_scalar("unsigned int", name)


def ctl_f(name):
    return ctl_scalar("float", name)


def ctl_b(name):
    return ctl_scalar("bool", name)


def ctl_float4(name):
    return ctl_record("float4", name, [ctl_f("x"), ctl_f("y"), ctl_f("z"), ctl_f("w")])


def ctl_vector2(name):
    return ctl_flagged(ctl_record("Vector2f", name, [ctl_f("x"), ctl_f("y")]), FLOW_STYLE)


def ctl_condition(name):
    return ctl_record("ConditionConstant", name, [ctl_u("m_ConditionMode"), ctl_u("m_EventID"), ctl_f("m_EventThreshold"),
                                                  ctl_f("m_ExitTime")])


def ctl_transition(name):
    fields = [ctl_vector("m_ConditionConstantArray", ctl_pointer("data", ctl_condition)), ctl_u("m_DestinationState"),
              ctl_u("m_FullPathID"), ctl_u("m_ID"), ctl_u("m_UserID"), ctl_f("m_TransitionDuration"), ctl_f("m_TransitionOffset"),
              ctl_f("m_ExitTime"), ctl_b("m_HasExitTime")]
    fields[-1].flags |= ALIGN_AFTER
    fields += [ctl_scalar("int", "m_InterruptionSource"), ctl_b("m_OrderedInterruption"), ctl_b("m_CanTransitionToSelf")]
    return ctl_record("TransitionConstant", name, fields, aligned=True)


def ctl_node(name):
    one = ctl_record("Blend1dDataConstant", "data", [ctl_vector("m_ChildThresholdArray", ctl_f("data"))])
    two = ctl_record("Blend2dDataConstant", "data", [
        ctl_vector("m_ChildPositionArray", ctl_vector2("data")),
        ctl_vector("m_ChildMagnitudeArray", ctl_f("data")),
        ctl_vector("m_ChildPairVectorArray", ctl_vector2("data")),
        ctl_vector("m_ChildPairAvgMagInvArray", ctl_f("data")),
        ctl_vector("m_ChildNeighborListArray",
                   ctl_record("MotionNeighborList", "data", [ctl_vector("m_NeighborArray", ctl_u("data"))])),
    ])
    direct = ctl_record("BlendDirectDataConstant", "data", [ctl_vector("m_ChildBlendEventIDArray", ctl_u("data")),
                                                            ctl_b("m_NormalizedBlendValues")], aligned=True)
    return ctl_record("BlendTreeNodeConstant", name, [
        ctl_u("m_BlendType"), ctl_u("m_BlendEventID"), ctl_u("m_BlendEventYID"), ctl_vector("m_ChildIndices", ctl_u("data")),
        Node("OffsetPtr", "m_Blend1dData", -1, children=[one]), Node("OffsetPtr", "m_Blend2dData", -1, children=[two]),
        Node("OffsetPtr", "m_BlendDirectData", -1, children=[direct]), ctl_u("m_ClipID"), ctl_f("m_Duration"),
        ctl_f("m_CycleOffset"), ctl_b("m_Mirror")], version=2, aligned=True)


def ctl_state(name):
    leaf_info = ctl_record("LeafInfoConstant", "data", [ctl_vector("m_IDArray", ctl_u("data")), ctl_u("m_IndexOffset")])
    tree = lambda n: ctl_record("BlendTreeConstant", n, [ctl_vector("m_NodeArray", ctl_pointer("data", ctl_node))])
    return ctl_record("StateConstant", name, [
        ctl_vector("m_TransitionConstantArray", ctl_pointer("data", ctl_transition)),
        ctl_vector("m_BlendTreeConstantIndexArray", ctl_scalar("int", "data")),
        ctl_vector("m_LeafInfoArray", leaf_info),
        ctl_vector("m_BlendTreeConstantArray", ctl_pointer("data", tree)),
        ctl_u("m_NameID"), ctl_u("m_PathID"), ctl_u("m_FullPathID"), ctl_u("m_TagID"), ctl_f("m_Speed"), ctl_f("m_CycleOffset"),
        ctl_b("m_IKOnFeet"), ctl_b("m_WriteDefaultValues"), ctl_b("m_Loop"), ctl_b("m_Mirror")], version=2, aligned=True)


def ctl_selector(name):
    route = lambda n: ctl_record("SelectorTransitionConstant", n, [
        ctl_u("m_Destination"), ctl_vector("m_ConditionConstantArray", ctl_pointer("data", ctl_condition))])
    return ctl_record("SelectorStateConstant", name, [ctl_vector("m_TransitionConstantArray", ctl_pointer("data", route)),
                                                      ctl_u("m_FullPathID"), ctl_b("m_IsEntry")], aligned=True)


def ctl_machine(name):
    return ctl_record("StateMachineConstant", name, [
        ctl_vector("m_StateConstantArray", ctl_pointer("data", ctl_state)),
        ctl_vector("m_AnyStateTransitionConstantArray", ctl_pointer("data", ctl_transition)),
        ctl_vector("m_SelectorStateConstantArray", ctl_pointer("data", ctl_selector)),
        ctl_u("m_DefaultState"), ctl_u("m_MotionSetCount")])


def ctl_layer(name):
    mask = lambda n: ctl_record("SkeletonMask", n, [ctl_vector("m_Data", ctl_record("SkeletonMaskElement", "data", [
        ctl_u("m_PathHash"), ctl_f("m_Weight")]))])
    return ctl_record("LayerConstant", name, [
        ctl_u("m_StateMachineIndex"), ctl_u("m_StateMachineMotionSetIndex"),
        ctl_record("HumanPoseMask", "m_BodyMask", [ctl_u("word0"), ctl_u("word1")]),
        ctl_pointer("m_SkeletonMask", mask), ctl_u("m_Binding"), ctl_scalar("int", "(int&)m_LayerBlendingMode"),
        ctl_f("m_DefaultWeight"), ctl_b("m_IKPass"), ctl_b("m_SyncedLayerAffectsTiming")], aligned=True)


def ctl_values(name):
    fields = [ctl_vector("m_BoolValues", ctl_b("data"))]
    fields[-1].flags |= ALIGN_AFTER
    fields += [ctl_vector("m_IntValues", ctl_scalar("int", "data")), ctl_vector("m_FloatValues", ctl_f("data")),
               ctl_vector("m_PositionValues", ctl_float4("data")), ctl_vector("m_QuaternionValues", ctl_float4("data")),
               ctl_vector("m_ScaleValues", ctl_float4("data"))]
    node = ctl_record("ValueArray", name, fields)
    node.flags |= CHILD_ALIGNS
    return node


def ctl_layout(name):
    value = ctl_record("ValueConstant", "data", [ctl_u("m_ID"), ctl_u("m_TypeID"), ctl_u("m_Type"), ctl_u("m_Index")])
    return ctl_record("ValueArrayConstant", name, [ctl_vector("m_ValueArray", value)])


def ctl_propagate(node):
    """A node above an alignment records that a child aligns."""
    for child in node.children:
        if ctl_propagate(child):
            node.flags |= CHILD_ALIGNS
    return node.flags & CHILD_ALIGNS


def controller_tree_text():
    controller = ctl_record("ControllerConstant", "m_Controller", [
        ctl_vector("m_LayerArray", ctl_pointer("data", ctl_layer)),
        ctl_vector("m_StateMachineArray", ctl_pointer("data", ctl_machine)),
        ctl_pointer("m_Values", ctl_layout), ctl_pointer("m_DefaultValues", ctl_values)])
    root = ctl_record("ControllerOwner", "Base", [ctl_u("m_ControllerSize"), controller])
    ctl_propagate(root)
    lines = []
    for level, _, node in flatten(root):
        lines.append("%s%s %s %d 0x%x" % ("  " * level, node.type_name, node.name, node.version, node.flags))
    return "\n".join(lines) + "\n"


# The records of the edge cases: a controller written with null value
# records, a value array of three bools and an int, a transition whose one
# condition was a null pointer, a blend tree node without data records, each
# behind a size field of 0.
def empty_controller_record(e):
    r = Record(e)
    r.put("I", 0)
    r.put("iii", 0, 0, 0)
    r.put("i", 0)
    r.align()
    r.put("5i", 0, 0, 0, 0, 0)
    return bytes(r.out)


def bool_values_record(e):
    r = Record(e)
    r.put("I", 0)
    r.put("i3B", 3, 1, 0, 1)
    r.align()
    r.put("ii", 1, 9)
    r.put("4i", 0, 0, 0, 0)
    return bytes(r.out)


def default_transition_record(e):
    r = Record(e)
    r.put("I", 0)
    r.put("i", 1)
    r.put("IIff", 1, 0, 0.0, 0.0)
    r.put("4I", 0, 0, 0, 0)
    r.put("3f", 0.0, 0.0, 0.9)
    r.put("B", 0)
    r.align()
    r.put("i", 0)
    r.put("BB", 1, 0)
    r.align()
    return bytes(r.out)


def default_node_record(e):
    r = Record(e)
    r.put("I", 0)
    put_blend_tree_leaf(r, 0xFFFFFFFF, 0.0, 0.0, 0)
    return bytes(r.out)


# Whole objects around the golden controller: the controller asset (its name,
# the constant with its size field, the table of names, two clips, one
# behaviour range over one behaviour, the multi-threading flag), an override
# of it (its name, the base, two pairs, no padding) and an animator (the
# component's reference and enabled flag, then its own fields with their two
# alignments). References are instance IDs (file ID field), path ID 0.
def animator_controller_record(e):
    r = Record(e)
    r.string("Golden")
    r.out += controller_record(e)
    r.put("i", 2)
    for identifier, name in ((0x5151, "Speed"), (0x8001, "Idle")):
        r.put("I", identifier)
        r.string(name)
    r.put("i", 2)
    put_pptr(r, 31)
    put_pptr(r, 32)
    r.put("i", 1)
    r.put("Ii", 0x8003, 0)
    r.put("II", 0, 1)
    r.put("i", 1)
    r.put("I", 0)
    r.put("i", 1)
    put_pptr(r, 41)
    r.align()
    r.put("B", 0)
    return bytes(r.out)


def override_controller_record(e):
    r = Record(e)
    r.string("Variant")
    put_pptr(r, 51)
    r.put("i", 2)
    for original, override in ((31, 33), (32, 0)):
        put_pptr(r, original)
        put_pptr(r, override)
    return bytes(r.out)


def animator_record(e):
    r = Record(e)
    put_pptr(r, 0)
    r.put("B", 1)
    r.align()
    put_pptr(r, 61)
    put_pptr(r, 51)
    r.put("ii", 1, 2)
    r.put("BB", 1, 0)
    r.align()
    r.put("BB", 1, 0)
    r.align()
    return bytes(r.out)


# An animator of version 2, which chose the physics step with a flag: the
# same fields with "m_AnimatePhysics" (true) between the velocity blending
# and the hierarchy flag, and a stored update mode (2) that the flag
# overrides; references null. Its type tree, one line per node with the
# byte sizes, beside it.
def animator_v2_record(e):
    r = Record(e)
    put_pptr(r, 0)
    r.put("B", 1)
    r.align()
    put_pptr(r, 0)
    put_pptr(r, 0)
    r.put("ii", 1, 2)
    r.put("BBB", 1, 1, 1)
    r.align()
    r.put("BB", 1, 0)
    r.align()
    return bytes(r.out)


def animator_v2_tree_text():
    fields = [pptr_node("m_GameObject", "GameObject"), Node("UInt8", "m_Enabled", 1, ALIGN_AFTER),
              pptr_node("m_Avatar", "Avatar"), pptr_node("m_Controller", "RuntimeAnimatorController"),
              Node("int", "m_CullingMode", 4), Node("int", "m_UpdateMode", 4), Node("bool", "m_ApplyRootMotion", 1),
              Node("bool", "m_LinearVelocityBlending", 1), Node("bool", "m_AnimatePhysics", 1, ALIGN_AFTER),
              Node("bool", "m_HasTransformHierarchy", 1), Node("bool", "m_AllowConstantClipSamplingOptimization", 1, ALIGN_AFTER)]
    root = Node("Animator", "Base", -1, CHILD_ALIGNS, children=fields)
    root.version = 2
    lines = []
    for level, _, node in flatten(root):
        lines.append("%s%s %s %d 0x%x %d" % ("  " * level, node.type_name, node.name, node.version, node.flags, node.byte_size))
    return "\n".join(lines) + "\n"


def write_controller_goldens(folder):
    os.makedirs(folder, exist_ok=True)
    records = (("golden_controller", controller_record), ("golden_controller_empty", empty_controller_record),
               ("golden_value_array_bools", bool_values_record), ("golden_transition_default", default_transition_record),
               ("golden_node_default", default_node_record), ("golden_animator_controller", animator_controller_record),
               ("golden_override_controller", override_controller_record), ("golden_animator", animator_record),
               ("golden_animator_v2", animator_v2_record))
    for suffix, e in (("le", "<"), ("be", ">")):
        for name, record in records:
            with open(os.path.join(folder, "%s_%s.bin" % (name, suffix)), "wb") as out:
                out.write(record(e))
    with open(os.path.join(folder, "golden_controller_tree.txt"), "w") as out:
        out.write(controller_tree_text())
    with open(os.path.join(folder, "golden_animator_v2_tree.txt"), "w") as out:
        out.write(animator_v2_tree_text())


# Avatar constants behind their size field: a humanoid (18 nodes: a root and
# 17 body bones, both hands, a handle and a collider), a generic rig with a
# root-motion chain, and data of versions 1 and 2 with the type trees they
# were written with (version 1: the former names of the avatar skeleton and
# its pose, no reverse index array and no root-motion chain; version 2: no
# reverse index array).
AVATAR_BLOCK = 4096
IDENTITY_X = ((0, 0, 0, 0), (0, 0, 0, 1), (1, 1, 1, 1))
HUMAN_BODY_BONES = (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18)
DEFAULT_MASSES = (12, 10, 10, 4, 4, 0.8, 0.8, 2.5, 24, 1, 4, 0.5, 0.5, 2, 2, 1.5, 1.5, 0.5, 0.5, 0.2, 0.2, 0, 0, 0)


def put_x(r, x):
    for part in x:
        r.put("4f", *part)


def put_avatar_skeleton(r, parents, axes_of, ids, axes):
    r.put("i", len(parents))
    for parent, axes_id in zip(parents, axes_of):
        r.put("ii", parent, axes_id)
    r.put("i", len(ids))
    r.put("%dI" % len(ids), *ids)
    r.put("i", len(axes))
    for i in axes:
        r.put("4f", 0.1 * i, 0, 0, 1)
        r.put("4f", 0, 0.05 * i, 0, 1)
        r.put("4f", 1, -1, 1, 0)
        r.put("4f", -0.5, -0.25 * i, -1, 0)
        r.put("4f", 0.5, 0.25 * i, 1, 0)
        r.put("f", 0.01 * (i + 1))
        r.put("I", 1)


def put_pose(r, xs):
    r.put("i", len(xs))
    for x in xs:
        put_x(r, x)


def put_ints(r, values):
    r.put("i", len(values))
    r.put("%di" % len(values), *values)


def rig_pose(count, lift):
    return [((0, lift * i, 0.01 * i, 0), (0, 0, 0, 1), (1, 1, 1, 1)) for i in range(count)]


def put_human(r, humanoid):
    if not humanoid:
        put_x(r, IDENTITY_X)
        put_avatar_skeleton(r, [], [], [], [])
        put_pose(r, [])
        for _ in range(2):
            put_ints(r, [-1] * 15)
        r.put("i", 0)
        r.put("i", 0)
        put_ints(r, [-1] * 24)
        r.put("i", 24)
        r.put("24f", *[m / 82.5 for m in DEFAULT_MASSES])
        put_ints(r, [-1] * 24)
        r.put("8f", 1.0, 0.5, 0.5, 0.5, 0.5, 0.05, 0.05, 0.0)
        r.put("BB", 0, 0)
        r.align()
        return
    count = 1 + len(HUMAN_BODY_BONES)
    put_x(r, ((0, 0.95, 0.02, 0), (0, 0.0436, 0, 0.999), (1, 1, 1, 1)))
    put_avatar_skeleton(r, [-1] + [max(0, (i - 1) // 2) for i in range(1, count)], [-1] + list(range(count - 1)),
                        [0xC0DE0000 + i for i in range(count)], list(range(count - 1)))
    put_pose(r, rig_pose(count, 0.05))
    put_ints(r, [16] + [-1] * 14)
    put_ints(r, [17, 17] + [-1] * 13)
    r.put("i", 1)
    put_x(r, ((0.1, 0, 0.05, 0), (0, 0, 0, 1), (1, 1, 1, 1)))
    r.put("II", 17, 7)
    r.put("i", 1)
    put_x(r, ((0, 0.1, 0, 0), (0, 0, 0, 1), (0.1, 0.1, 0.1, 1)))
    r.put("4I", 1, 2, 1, 0)
    r.put("4f", -0.5, 0.5, 0.25, 0.75)
    bone_index = [-1] * 24
    for node, bone in enumerate(HUMAN_BODY_BONES, 1):
        bone_index[bone] = node
    put_ints(r, bone_index)
    r.put("i", 24)
    r.put("24f", *[1.0 / 17 if b in HUMAN_BODY_BONES else 0.0 for b in range(24)])
    put_ints(r, [0 if b == 10 else -1 for b in range(24)])
    r.put("8f", 0.95, 0.4, 0.6, 0.45, 0.55, 0.04, 0.06, 0.1)
    r.put("BB", 1, 1)
    r.align()


def avatar_record(e, kind, version=3):
    """m_AvatarSize, then an AvatarConstant: kind "human" or "generic"."""
    humanoid = kind == "human"
    r = Record(e)
    r.put("I", AVATAR_BLOCK)
    count = 1 + len(HUMAN_BODY_BONES) if humanoid else 4
    parents = [-1] + [max(0, (i - 1) // 2) for i in range(1, count)] if humanoid else [-1, 0, 1, 2]
    ids = [0xC0DE0000 + i for i in range(count)]
    put_avatar_skeleton(r, parents, [-1] * count, ids, [])
    put_pose(r, rig_pose(count, 0.05))
    put_pose(r, rig_pose(count, 0.04))
    r.put("i", count)
    r.put("%dI" % count, *[0xA0000000 + i for i in range(count)])
    put_human(r, humanoid)
    put_ints(r, list(range(count)) if humanoid else [])
    if version >= 3:
        put_ints(r, list(range(count)) if humanoid else [])
    root_motion = -1 if humanoid else 2
    r.put("i", root_motion)
    put_x(r, IDENTITY_X if humanoid else ((0, 0.1, 0.02, 0), (0, 0, 0, 1), (1, 1, 1, 1)))
    if version >= 2:
        if humanoid:
            put_avatar_skeleton(r, [], [], [], [])
            put_pose(r, [])
            put_ints(r, [])
        else:
            put_avatar_skeleton(r, [-1, 0, 1], [-1] * 3, ids[:3], [])
            put_pose(r, rig_pose(3, 0.05))
            put_ints(r, [0, 1, 2])
    r.align()
    return bytes(r.out)


def av_record(type_name, name, fields, version=1):
    node = ctl_record(type_name, name, fields, version)
    sizes = [child.byte_size for child in fields]
    node.byte_size = sum(sizes) if all(size >= 0 for size in sizes) else -1
    return node


def av_i(name):
    return ctl_scalar("int", name)


def av_float4(name):
    return av_record("float4", name, [ctl_f("x"), ctl_f("y"), ctl_f("z"), ctl_f("w")])


def av_xform(name):
    return av_record("xform", name, [av_float4("t"), av_float4("q"), av_float4("s")])


def av_vector(name, element, type_name="vector"):
    return Node(type_name, name, -1, children=[array_node(element)])


def av_skeleton(name):
    node = av_record("Node", "data", [av_i("m_ParentId"), av_i("m_AxesId")])
    limit = av_record("Limit", "m_Limit", [av_float4("m_Min"), av_float4("m_Max")])
    axes = av_record("Axes", "data", [av_float4("m_PreQ"), av_float4("m_PostQ"), av_float4("m_Sgn"), limit, ctl_f("m_Length"),
                                      ctl_u("m_Type")])
    return av_record("Skeleton", name, [av_vector("m_Node", node), av_vector("m_ID", ctl_u("data")), av_vector("m_AxesArray", axes)])


def av_pose(name):
    return av_record("SkeletonPose", name, [av_vector("m_X", av_xform("data"))])


def av_pointer(name, make):
    return Node("OffsetPtr", name, -1, children=[make("data")])


def av_hand(name):
    return av_record("Hand", name, [av_vector("m_HandBoneIndex", av_i("data"), "staticvector")])


def av_human(name):
    handle = av_record("Handle", "data", [av_xform("m_X"), ctl_u("m_ParentHumanIndex"), ctl_u("m_ID")])
    collider = av_record("Collider", "data", [av_xform("m_X"), ctl_u("m_Type"), ctl_u("m_XMotionType"), ctl_u("m_YMotionType"),
                                              ctl_u("m_ZMotionType"), ctl_f("m_MinLimitX"), ctl_f("m_MaxLimitX"),
                                              ctl_f("m_MaxLimitY"), ctl_f("m_MaxLimitZ")])
    fields = [av_xform("m_RootX"), av_pointer("m_Skeleton", av_skeleton), av_pointer("m_SkeletonPose", av_pose),
              av_pointer("m_LeftHand", av_hand), av_pointer("m_RightHand", av_hand), av_vector("m_Handles", handle),
              av_vector("m_ColliderArray", collider), av_vector("m_HumanBoneIndex", av_i("data"), "staticvector"),
              av_vector("m_HumanBoneMass", ctl_f("data"), "staticvector"),
              av_vector("m_ColliderIndex", av_i("data"), "staticvector")]
    fields += [ctl_f(field) for field in ("m_Scale", "m_ArmTwist", "m_ForeArmTwist", "m_UpperLegTwist", "m_LegTwist",
                                          "m_ArmStretch", "m_LegStretch", "m_FeetSpacing")]
    fields += [ctl_b("m_HasLeftHand"), ctl_b("m_HasRightHand")]
    fields[-1].flags |= ALIGN_AFTER
    node = av_record("Human", name, fields)
    node.flags |= CHILD_ALIGNS
    return node


def avatar_tree(version=3):
    first, second = ("m_Skeleton", "m_SkeletonPose") if version <= 1 else ("m_AvatarSkeleton", "m_AvatarSkeletonPose")
    fields = [av_pointer(first, av_skeleton), av_pointer(second, av_pose), av_pointer("m_DefaultPose", av_pose),
              av_vector("m_SkeletonNameIDArray", ctl_u("data")), av_pointer("m_Human", av_human),
              av_vector("m_HumanSkeletonIndexArray", av_i("data"))]
    if version >= 3:
        fields.append(av_vector("m_HumanSkeletonReverseIndexArray", av_i("data")))
    fields += [av_i("m_RootMotionBoneIndex"), av_xform("m_RootMotionBoneX")]
    if version >= 2:
        fields += [av_pointer("m_RootMotionSkeleton", av_skeleton), av_pointer("m_RootMotionSkeletonPose", av_pose),
                   av_vector("m_RootMotionSkeletonIndexArray", av_i("data"))]
    fields[-1].flags |= ALIGN_AFTER
    avatar = av_record("AvatarConstant", "m_Avatar", fields, version)
    avatar.flags |= CHILD_ALIGNS
    root = av_record("AvatarOwner", "Base", [ctl_u("m_AvatarSize"), avatar])
    ctl_propagate(root)
    return root


def avatar_tree_text(version=3):
    lines = []
    for level, _, node in flatten(avatar_tree(version)):
        lines.append("%s%s %s %d 0x%x %d" % ("  " * level, node.type_name, node.name, node.version, node.flags, node.byte_size))
    return "\n".join(lines) + "\n"


def write_avatar_goldens(folder):
    os.makedirs(folder, exist_ok=True)
    records = (("golden_avatar_human", "human", 3), ("golden_avatar_generic", "generic", 3),
               ("golden_avatar_v1", "generic", 1), ("golden_avatar_v2", "human", 2))
    for suffix, e in (("le", "<"), ("be", ">")):
        for name, kind, version in records:
            with open(os.path.join(folder, "%s_%s.bin" % (name, suffix)), "wb") as out:
                out.write(avatar_record(e, kind, version))
    for name, version in (("golden_avatar_tree.txt", 3), ("golden_avatar_v1_tree.txt", 1), ("golden_avatar_v2_tree.txt", 2)):
        with open(os.path.join(folder, name), "w") as out:
            out.write(avatar_tree_text(version))



# ---------------------------------------------------------------------------
# Procedural records, written from their layouts: the golden files of the
# procedural tests in Runtime/Graphics/Substance/Tests/Data. References are
# null (file ID 0, path ID 0); strings and byte arrays are padded to 4 bytes.

GOLDEN_PACKAGE_BYTES = bytes(range(9))

GOLDEN_PROCEDURAL_INPUT = {
    "name": "tint", "label": "Tint", "group": "Colours", "type": 1, "value": (0.5, 0.25, 1.0, 1.0),
    "internal_type": 3, "internal_index": 2, "internal_identifier": 102, "component_labels": ["r", "g"],
    "minimum": 0.0, "maximum": 1.0, "step": 0.01, "flags": 0x18, "altered": [3, 1], "enums": [(5, "five")],
}


def substance_archive_record(e):
    r = Record(e)
    r.string("GoldenPackage")
    r.byte_array(GOLDEN_PACKAGE_BYTES)
    return bytes(r.out)


def procedural_material_record(e):
    r = Record(e)
    r.string("GoldenMaterial")
    r.put("iq", 0, 0)  # no shader
    r.string("")
    r.put("Ii", 4, -1)
    property_sheet_bytes(r, {"textures": [], "floats": [], "colors": []})
    r.put("ii", 10, 11)  # m_Width, m_Height
    r.put("B", 1)  # m_GenerateMipmaps
    r.align()
    r.put("i", 1)  # m_Textures: one null reference
    r.put("iq", 0, 0)
    r.put("I", 0x1004)  # m_Flags: readable, animated
    r.put("i", 4)  # m_LoadingBehavior
    r.put("iq", 0, 0)  # m_SubstancePackage
    i = GOLDEN_PROCEDURAL_INPUT
    r.put("i", 1)
    for text in (i["name"], i["label"], i["group"]):
        r.string(text)
    r.put("i", i["type"])
    r.put("4f", *i["value"])
    r.put("iq", 0, 0)
    r.put("iII", i["internal_type"], i["internal_index"], i["internal_identifier"])
    r.put("i", len(i["component_labels"]))
    for text in i["component_labels"]:
        r.string(text)
    r.put("3f", i["minimum"], i["maximum"], i["step"])
    r.put("I", i["flags"])
    r.put("i", len(i["altered"]))
    for uid in sorted(i["altered"]):
        r.put("I", uid)
    r.put("i", len(i["enums"]))
    for value, text in i["enums"]:
        r.put("i", value)
        r.string(text)
    r.string("wall")  # m_PrototypeName
    r.put("i", 42)  # m_AnimationUpdateRate
    r.out += bytes(range(16))  # m_Hash
    return bytes(r.out)


def procedural_texture_record(e):
    r = Record(e)
    r.string("GoldenTexture")
    r.put("iq", 0, 0)  # m_SubstanceMaterial
    r.put("Q", 0x0000000100000007)
    r.put("ii", 2, 1)  # Type, AlphaSource
    r.put("Q", 0x0000000300000003)
    r.put("B", 0)  # AlphaSourceIsGrayscale
    r.align()
    r.put("B", 1)  # m_AlphaSourceIsInverted
    r.align()
    r.put("ii", 3, 1)  # m_Mipmaps, Format
    r.put("iifi", 1, 2, 0.5, 1)  # m_TextureSettings
    r.byte_array(bytes((7 * k) & 0xFF for k in range(84)))  # m_BakedData
    r.put("4i", 4, 4, 3, 4)  # m_BakedParameters
    r.put("ii", 0, 1)  # m_LightmapFormat, m_ColorSpace
    return bytes(r.out)


def write_procedural_goldens(folder):
    os.makedirs(folder, exist_ok=True)
    for kind, make in (("substance_archive", substance_archive_record), ("procedural_material", procedural_material_record),
                       ("procedural_texture", procedural_texture_record)):
        for suffix, e in (("le", "<"), ("be", ">")):
            with open(os.path.join(folder, "golden_%s_%s.bin" % (kind, suffix)), "wb") as out:
                out.write(make(e))

def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--procedural":
        write_procedural_goldens(sys.argv[2])
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "--meshes":
        write_mesh_goldens(sys.argv[2])
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "--renderers":
        write_renderer_goldens(sys.argv[2])
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "--materials":
        write_material_goldens(sys.argv[2])
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "--muscleclips":
        write_muscle_clip_goldens(sys.argv[2])
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "--clips":
        write_clip_goldens(sys.argv[2])
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "--controllers":
        write_controller_goldens(sys.argv[2])
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "--avatars":
        write_avatar_goldens(sys.argv[2])
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "--particles":
        write_particle_goldens(sys.argv[2])
        return 0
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
