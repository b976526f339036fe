# Writes the built-in shader sources as C++ string literals.
file(WRITE ${OUTPUT} "// Generated from the built-in shader sources; do not edit.\n")
foreach(_name Internal-ErrorShader Internal-BlitCopy Internal-Clear Font Internal-GUITextureClip Internal-GUITextureClipText
    Internal-GUITextureBlit Hidden-CubeCopy Internal-Flare Internal-Halo UI-Default UI-DefaultFont Internal-GUITexture)
  file(READ ${SOURCE_DIR}/${_name}.shader _text)
  string(MAKE_C_IDENTIFIER ${_name} _id)
  file(APPEND ${OUTPUT} "static const char* const k${_id}Source = R\"KROMELSOURCE(${_text})KROMELSOURCE\";\n")
endforeach()
# The shaders authored beside the writer (not in the parser's corpus).
foreach(_name Sprites-Default Orvik-Lit Orvik-LitTransparent Orvik-Unlit Internal-PrePassCollectShadows
    Camera-DepthNormalTexture Internal-CombineDepthNormals Orvik-DeferredShading Orvik-PrePassLighting Hidden-CubeBlend
    Hidden-CubeBlur Orvik-Reflective TerrainEngine-BillboardTree TerrainEngine-Details-BillboardWavingDoublePass
    TerrainEngine-Details-Vertexlit TerrainEngine-Details-WavingDoublePass GIDebug-TextureUV Unlit-Color GIDebug-VertexColors
    GIDebug-UV1sAsPositions)
  file(READ ${TOOL_DIR}/${_name}.shader _text)
  string(MAKE_C_IDENTIFIER ${_name} _id)
  file(APPEND ${OUTPUT} "static const char* const k${_id}Source = R\"KROMELSOURCE(${_text})KROMELSOURCE\";\n")
endforeach()
# The terrain's shaders (in the parser's corpus beside the built-in ones).
foreach(_name Terrain-Diffuse Terrain-Diffuse-AddPass Diffuse Terrain-Standard Terrain-Standard-AddPass Terrain-Specular
    Terrain-Specular-AddPass Terrain-Specular-Base)
  file(READ ${SOURCE_DIR}/../Terrain/${_name}.shader _text)
  string(MAKE_C_IDENTIFIER ${_name} _id)
  file(APPEND ${OUTPUT} "static const char* const kTerrain_${_id}Source = R\"KROMELSOURCE(${_text})KROMELSOURCE\";\n")
endforeach()
