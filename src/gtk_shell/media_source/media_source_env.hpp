#pragma once
// How the program tells WebKit's web processes about the media source for stored files.
namespace parvel {

// The data folder whose files the media source may read.
inline constexpr const char* kAssetRootEnv = "PARVEL_ASSET_ROOT";
// Beside the executable: the folder that holds the media source plug-in.
inline constexpr const char* kMediaPluginFolder = "gstreamer";

}  // namespace parvel
