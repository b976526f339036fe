// The billboard shader: places each outline vertex of a batched or single
// billboard facing the camera. The slot of the billboard's asset in its batch
// is in the vertex colour's alpha; its size ("_TreeSize0".."3") and images
// ("_TreeInfo0".."3", "_ImageTexCoords0".."31") are batch material colours;
// the instance's width and height scale and turn about y come in the second
// texture coordinate when batched and as "_InstanceData" when drawn alone.
// The image is picked by the camera's heading ("_CameraXZAngle") relative to
// the turn; a rotated image (negative size) is read turned a quarter.
// Texels below "_Cutoff" alpha are left out. The batch values are declared
// as vector properties, so that the batch material hands them to the pass
// (and never converts them as colours).
Shader "Orvik/Billboard" {
Properties {
    _MainTex ("Atlas", 2D) = "white" {}
    _Cutoff ("Alpha cutoff", Range(0,1)) = 0.5
    _InstanceData ("Instance values", Vector) = (0,0,0,0)
    _TreeInfo0 ("Slot 0 images", Vector) = (0,0,0,0)
    _TreeInfo1 ("Slot 1 images", Vector) = (0,0,0,0)
    _TreeInfo2 ("Slot 2 images", Vector) = (0,0,0,0)
    _TreeInfo3 ("Slot 3 images", Vector) = (0,0,0,0)
    _TreeSize0 ("Slot 0 size", Vector) = (0,0,0,0)
    _TreeSize1 ("Slot 1 size", Vector) = (0,0,0,0)
    _TreeSize2 ("Slot 2 size", Vector) = (0,0,0,0)
    _TreeSize3 ("Slot 3 size", Vector) = (0,0,0,0)
    _ImageTexCoords0 ("Image 0", Vector) = (0,0,0,0)
    _ImageTexCoords1 ("Image 1", Vector) = (0,0,0,0)
    _ImageTexCoords2 ("Image 2", Vector) = (0,0,0,0)
    _ImageTexCoords3 ("Image 3", Vector) = (0,0,0,0)
    _ImageTexCoords4 ("Image 4", Vector) = (0,0,0,0)
    _ImageTexCoords5 ("Image 5", Vector) = (0,0,0,0)
    _ImageTexCoords6 ("Image 6", Vector) = (0,0,0,0)
    _ImageTexCoords7 ("Image 7", Vector) = (0,0,0,0)
    _ImageTexCoords8 ("Image 8", Vector) = (0,0,0,0)
    _ImageTexCoords9 ("Image 9", Vector) = (0,0,0,0)
    _ImageTexCoords10 ("Image 10", Vector) = (0,0,0,0)
    _ImageTexCoords11 ("Image 11", Vector) = (0,0,0,0)
    _ImageTexCoords12 ("Image 12", Vector) = (0,0,0,0)
    _ImageTexCoords13 ("Image 13", Vector) = (0,0,0,0)
    _ImageTexCoords14 ("Image 14", Vector) = (0,0,0,0)
    _ImageTexCoords15 ("Image 15", Vector) = (0,0,0,0)
    _ImageTexCoords16 ("Image 16", Vector) = (0,0,0,0)
    _ImageTexCoords17 ("Image 17", Vector) = (0,0,0,0)
    _ImageTexCoords18 ("Image 18", Vector) = (0,0,0,0)
    _ImageTexCoords19 ("Image 19", Vector) = (0,0,0,0)
    _ImageTexCoords20 ("Image 20", Vector) = (0,0,0,0)
    _ImageTexCoords21 ("Image 21", Vector) = (0,0,0,0)
    _ImageTexCoords22 ("Image 22", Vector) = (0,0,0,0)
    _ImageTexCoords23 ("Image 23", Vector) = (0,0,0,0)
    _ImageTexCoords24 ("Image 24", Vector) = (0,0,0,0)
    _ImageTexCoords25 ("Image 25", Vector) = (0,0,0,0)
    _ImageTexCoords26 ("Image 26", Vector) = (0,0,0,0)
    _ImageTexCoords27 ("Image 27", Vector) = (0,0,0,0)
    _ImageTexCoords28 ("Image 28", Vector) = (0,0,0,0)
    _ImageTexCoords29 ("Image 29", Vector) = (0,0,0,0)
    _ImageTexCoords30 ("Image 30", Vector) = (0,0,0,0)
    _ImageTexCoords31 ("Image 31", Vector) = (0,0,0,0)
}
SubShader {
    Tags { "Queue"="AlphaTest" "IgnoreProjector"="True" "RenderType"="TransparentCutout" }
    Pass {
        Cull Off Lighting Off
        Program "vp" {
            SubProgram "opengl " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Bind "texcoord1" TexCoord1
                "!!GLSL
#ifdef VERTEX
uniform vec4 _TreeInfo0;
uniform vec4 _TreeInfo1;
uniform vec4 _TreeInfo2;
uniform vec4 _TreeInfo3;
uniform vec4 _TreeSize0;
uniform vec4 _TreeSize1;
uniform vec4 _TreeSize2;
uniform vec4 _TreeSize3;
uniform vec4 _ImageTexCoords0;
uniform vec4 _ImageTexCoords1;
uniform vec4 _ImageTexCoords2;
uniform vec4 _ImageTexCoords3;
uniform vec4 _ImageTexCoords4;
uniform vec4 _ImageTexCoords5;
uniform vec4 _ImageTexCoords6;
uniform vec4 _ImageTexCoords7;
uniform vec4 _ImageTexCoords8;
uniform vec4 _ImageTexCoords9;
uniform vec4 _ImageTexCoords10;
uniform vec4 _ImageTexCoords11;
uniform vec4 _ImageTexCoords12;
uniform vec4 _ImageTexCoords13;
uniform vec4 _ImageTexCoords14;
uniform vec4 _ImageTexCoords15;
uniform vec4 _ImageTexCoords16;
uniform vec4 _ImageTexCoords17;
uniform vec4 _ImageTexCoords18;
uniform vec4 _ImageTexCoords19;
uniform vec4 _ImageTexCoords20;
uniform vec4 _ImageTexCoords21;
uniform vec4 _ImageTexCoords22;
uniform vec4 _ImageTexCoords23;
uniform vec4 _ImageTexCoords24;
uniform vec4 _ImageTexCoords25;
uniform vec4 _ImageTexCoords26;
uniform vec4 _ImageTexCoords27;
uniform vec4 _ImageTexCoords28;
uniform vec4 _ImageTexCoords29;
uniform vec4 _ImageTexCoords30;
uniform vec4 _ImageTexCoords31;
uniform vec4 _InstanceData;
uniform vec4 _BillboardTangent;
uniform float _CameraXZAngle;
varying vec2 xlv_TEXCOORD0;
vec4 SlotInfo (int s)
{
  if (s == 1) return _TreeInfo1;
  if (s == 2) return _TreeInfo2;
  if (s == 3) return _TreeInfo3;
  return _TreeInfo0;
}
vec4 SlotSize (int s)
{
  if (s == 1) return _TreeSize1;
  if (s == 2) return _TreeSize2;
  if (s == 3) return _TreeSize3;
  return _TreeSize0;
}
vec4 ImageRect (int i)
{
  if (i == 1) return _ImageTexCoords1;
  if (i == 2) return _ImageTexCoords2;
  if (i == 3) return _ImageTexCoords3;
  if (i == 4) return _ImageTexCoords4;
  if (i == 5) return _ImageTexCoords5;
  if (i == 6) return _ImageTexCoords6;
  if (i == 7) return _ImageTexCoords7;
  if (i == 8) return _ImageTexCoords8;
  if (i == 9) return _ImageTexCoords9;
  if (i == 10) return _ImageTexCoords10;
  if (i == 11) return _ImageTexCoords11;
  if (i == 12) return _ImageTexCoords12;
  if (i == 13) return _ImageTexCoords13;
  if (i == 14) return _ImageTexCoords14;
  if (i == 15) return _ImageTexCoords15;
  if (i == 16) return _ImageTexCoords16;
  if (i == 17) return _ImageTexCoords17;
  if (i == 18) return _ImageTexCoords18;
  if (i == 19) return _ImageTexCoords19;
  if (i == 20) return _ImageTexCoords20;
  if (i == 21) return _ImageTexCoords21;
  if (i == 22) return _ImageTexCoords22;
  if (i == 23) return _ImageTexCoords23;
  if (i == 24) return _ImageTexCoords24;
  if (i == 25) return _ImageTexCoords25;
  if (i == 26) return _ImageTexCoords26;
  if (i == 27) return _ImageTexCoords27;
  if (i == 28) return _ImageTexCoords28;
  if (i == 29) return _ImageTexCoords29;
  if (i == 30) return _ImageTexCoords30;
  if (i == 31) return _ImageTexCoords31;
  return _ImageTexCoords0;
}
void main ()
{
  int slot = int (gl_Color.a * 255.0 + 0.5);
  vec4 info = SlotInfo (slot);
  vec4 size = SlotSize (slot);
  // Batched vertices carry the instance values, single draws the property.
  vec4 instance = gl_MultiTexCoord1 + _InstanceData;
  vec2 outline = gl_MultiTexCoord0.xy;
  vec3 offset = _BillboardTangent.xyz * ((outline.x - 0.5) * size.x * instance.x);
  offset.y += (outline.y * size.y + size.z) * instance.y;
  gl_Position = gl_ModelViewProjectionMatrix * vec4 (gl_Vertex.xyz + offset, 1.0);
  // The image seen from the camera's heading relative to the instance's turn.
  float count = max (info.x, 1.0);
  float turn = mod (_CameraXZAngle - instance.z, 6.2831855);
  float step = floor (turn * info.y + 0.5);
  if (step >= count) step -= count;
  vec4 rect = ImageRect (int (info.z + step));
  if (rect.z < 0.0)
    xlv_TEXCOORD0 = rect.xy + vec2 (outline.y * -rect.z, (1.0 - outline.x) * -rect.w);
  else
    xlv_TEXCOORD0 = rect.xy + outline * rect.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform float _Cutoff;
varying vec2 xlv_TEXCOORD0;
void main ()
{
  vec4 c = texture2D (_MainTex, xlv_TEXCOORD0);
  if (c.a < _Cutoff) discard;
  gl_FragData[0] = vec4 (c.rgb, 1.0);
}
#endif
"
            }
        }
        Program "fp" { SubProgram "opengl " { SetTexture 0 [_MainTex] 2D 0 "!!GLSL" } }
    }
}
Fallback Off
}
