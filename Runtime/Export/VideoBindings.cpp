// The scripts' "OrvikEngine.MovieTexture": playing, the movie's sound clip,
// looping, readiness (which may load a streamed movie) and the duration, nine
// calls registered one by one.
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Video/MovieTexture.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<MovieTexture> MovieArg;

void MovieTexture_CUSTOM_INTERNAL_CALL_Play(MonoObject* self)
{
    MovieArg(self)->Play();
}
void MovieTexture_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self)
{
    MovieArg(self)->Stop();
}
void MovieTexture_CUSTOM_INTERNAL_CALL_Pause(MonoObject* self)
{
    MovieArg(self)->Pause();
}
MonoObject* MovieTexture_Get_Custom_PropAudioClip(MonoObject* self)
{
    AudioClip* clip = MovieArg(self)->GetMovieAudioClip();
    return clip != nullptr ? Scripting::ScriptingWrapperFor(clip) : nullptr;
}
unsigned char MovieTexture_Get_Custom_PropLoop(MonoObject* self)
{
    return MovieArg(self)->GetMoviePlayback().GetLoop();
}
void MovieTexture_Set_Custom_PropLoop(MonoObject* self, unsigned char value)
{
    MovieArg(self)->SetLoop(value != 0);
}
unsigned char MovieTexture_Get_Custom_PropIsPlaying(MonoObject* self)
{
    return MovieArg(self)->IsPlaying();
}
unsigned char MovieTexture_Get_Custom_PropIsReadyToPlay(MonoObject* self)
{
    return MovieArg(self)->ReadyToPlay();
}
float MovieTexture_Get_Custom_PropDuration(MonoObject* self)
{
    return MovieArg(self)->GetMoviePlayback().GetDuration();
}
} // namespace

#define ICALL(function) reinterpret_cast<const void*>(&function)
void ExportMovieTextureBindings()
{
    Scripting::RegisterInternalCall("OrvikEngine.MovieTexture::INTERNAL_CALL_Play", ICALL(MovieTexture_CUSTOM_INTERNAL_CALL_Play));
    Scripting::RegisterInternalCall("OrvikEngine.MovieTexture::INTERNAL_CALL_Stop", ICALL(MovieTexture_CUSTOM_INTERNAL_CALL_Stop));
    Scripting::RegisterInternalCall("OrvikEngine.MovieTexture::INTERNAL_CALL_Pause", ICALL(MovieTexture_CUSTOM_INTERNAL_CALL_Pause));
    Scripting::RegisterInternalCall("OrvikEngine.MovieTexture::get_audioClip", ICALL(MovieTexture_Get_Custom_PropAudioClip));
    Scripting::RegisterInternalCall("OrvikEngine.MovieTexture::get_loop", ICALL(MovieTexture_Get_Custom_PropLoop));
    Scripting::RegisterInternalCall("OrvikEngine.MovieTexture::set_loop", ICALL(MovieTexture_Set_Custom_PropLoop));
    Scripting::RegisterInternalCall("OrvikEngine.MovieTexture::get_isPlaying", ICALL(MovieTexture_Get_Custom_PropIsPlaying));
    Scripting::RegisterInternalCall("OrvikEngine.MovieTexture::get_isReadyToPlay", ICALL(MovieTexture_Get_Custom_PropIsReadyToPlay));
    Scripting::RegisterInternalCall("OrvikEngine.MovieTexture::get_duration", ICALL(MovieTexture_Get_Custom_PropDuration));
}
#undef ICALL
