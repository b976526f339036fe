/* Grab passes, tags in both forms, comments /* nested */ still a comment,
   and keywords written in any case. */
SHADER "Test/GrabAndLexical" {
SubShader {
    tags { queue = transparent "IGNOREPROJECTOR" = "True" }
    GrabPass { }
    GRABPASS { Name "refraction" "_GrabTexture" Tags { "LightMode" = "Always" } "_Later" }
    pass {
        ztest lequal // a comment to the line end
        #warning this shader is only a test
#line 200
        ZWRITE off
    }
}
FallBack Off
}
