/*
 * Defines the key list once for the whole program. The header has to be included here: its extern
 * declaration gives the const array external linkage, without which other files could not link to
 * it.
 */
#include "editor/RequiredKeys.h"

// The size must match the entries: one name too many does not compile, and one too few leaves a
// null pointer at the end. "SkipFrames" is listed twice, so the 87 entries hold 86 different
// names. The blank in "Game Rasterizer" and "Show GUI" is part of the key.
const std::array<const char*, 87> RequiredKeys = {
    "QuickSpellTargeting", "CameraZoom", "CameraDistance", "FarClippingPlaneDistance", "MiddleClippingPlaneDistance",
    "DungeonClippingPlaneDistance", "MaxObjCullSize", "CullStartDist", "Use16BitTextures", "UseCompressedTextures",
    "MaximumPortalRange", "PoofFlames", "PoofOptimize", "HiResSky", "DeadPoolLifeTime", "DeadPoolSize",
    "DisplayMetrics", "MaxMeshesPerFrame", "MeshCacheDeadTime", "MeshCacheMemorySize", "MaxInstancesPerFrame",
    "DeviceName", "SpeakerConfig", "SpeakerGeometry", "NASoundCount", "ASoundCount", "Enable3D", "Falloff2D",
    "AvatarOffset", "StreamDuration", "EnableAcoustics", "MasterVolume", "MusicVolume", "SpeechVolume", "SkipFrames",
    "UseNotify", "DebugStreamers", "CrackleOffset", "MinDist", "Rolloff", "UseSFXCache", "SFXCacheUsesPool",
    "SFXCacheSize", "SFXCacheExpireTime", "EnableAudio", "EnableText", "EnableConvoReplies", "Flicker", "FlickerRange",
    "MaxCount", "SkipFrames", "AvatarSkipFrames", "MoveDelta", "LightQuality", "WaterShading", "TreeShadows",
    "KeyboardMouseDistance", "DefaultToWalking", "StartTimeOfDay", "TooltipDelayTime", "TooltipDisplayTime",
    "Game Rasterizer", "PromptForDevice", "GameScreenWidth", "GameScreenHeight", "GameScreenDepth", "GameMipMapLevel",
    "DDGUID", "D3DGUID", "MultiPassChromakey", "Show GUI", "MoviePath", "LODScale", "LODsFromAvatar", "IgnoreZforLODs",
    "AttackHoldDuration", "Start", "SaveStatePath", "Language", "SpeedFactor", "DisableWinKey", "Force4444Alpha",
    "TrapErrors", "ShowErrors", "GammaRed", "GammaGreen", "GammaBlue",
};
