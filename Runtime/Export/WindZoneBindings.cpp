// "OrvikEngine.WindZone": the zone's six fields as scripts see them. Each
// call resolves the zone first (a null-reference exception when it is gone);
// a setter stores only a changed value, clamps nothing and tells nobody: the
// wind reads the fields at its next update.
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Terrain/Wind/WindZone.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<WindZone> ZoneArg;

#define ORVIK_WIND_ZONE_FIELD(Name, Type, Getter, Setter)                                                                                  \
    Type WindZone_Get_Custom_Prop##Name(MonoObject* self)                                                                                  \
    {                                                                                                                                      \
        return ZoneArg(self)->Getter();                                                                                                    \
    }                                                                                                                                      \
    void WindZone_Set_Custom_Prop##Name(MonoObject* self, Type value)                                                                      \
    {                                                                                                                                      \
        WindZone& zone = *ZoneArg(self);                                                                                                   \
        if (zone.Getter() != value)                                                                                                        \
            zone.Setter(value);                                                                                                            \
    }

ORVIK_WIND_ZONE_FIELD(Mode, int, GetMode, SetMode)
ORVIK_WIND_ZONE_FIELD(Radius, float, GetRadius, SetRadius)
ORVIK_WIND_ZONE_FIELD(WindMain, float, GetWindMain, SetWindMain)
ORVIK_WIND_ZONE_FIELD(WindTurbulence, float, GetWindTurbulence, SetWindTurbulence)
ORVIK_WIND_ZONE_FIELD(WindPulseMagnitude, float, GetWindPulseMagnitude, SetWindPulseMagnitude)
ORVIK_WIND_ZONE_FIELD(WindPulseFrequency, float, GetWindPulseFrequency, SetWindPulseFrequency)
#undef ORVIK_WIND_ZONE_FIELD
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
// One call at a time, in the managed class's order.
void ExportWindZoneBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.WindZone::get_mode", ICALL(WindZone_Get_Custom_PropMode)},
        {"OrvikEngine.WindZone::set_mode", ICALL(WindZone_Set_Custom_PropMode)},
        {"OrvikEngine.WindZone::get_radius", ICALL(WindZone_Get_Custom_PropRadius)},
        {"OrvikEngine.WindZone::set_radius", ICALL(WindZone_Set_Custom_PropRadius)},
        {"OrvikEngine.WindZone::get_windMain", ICALL(WindZone_Get_Custom_PropWindMain)},
        {"OrvikEngine.WindZone::set_windMain", ICALL(WindZone_Set_Custom_PropWindMain)},
        {"OrvikEngine.WindZone::get_windTurbulence", ICALL(WindZone_Get_Custom_PropWindTurbulence)},
        {"OrvikEngine.WindZone::set_windTurbulence", ICALL(WindZone_Set_Custom_PropWindTurbulence)},
        {"OrvikEngine.WindZone::get_windPulseMagnitude", ICALL(WindZone_Get_Custom_PropWindPulseMagnitude)},
        {"OrvikEngine.WindZone::set_windPulseMagnitude", ICALL(WindZone_Set_Custom_PropWindPulseMagnitude)},
        {"OrvikEngine.WindZone::get_windPulseFrequency", ICALL(WindZone_Get_Custom_PropWindPulseFrequency)},
        {"OrvikEngine.WindZone::set_windPulseFrequency", ICALL(WindZone_Set_Custom_PropWindPulseFrequency)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
