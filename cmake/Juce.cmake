# JUCE 7 from Debian, compiled once into one static library (tlm_juce) that
# every JUCE-based target links: only the modules the plug-in needs, with the
# plug-in's identity compiled in, so the wrapper and the model agree on it.
find_package(JUCE 7.0.5 EXACT CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
# Debian's JUCE uses the system's zlib, libpng and libjpeg instead of its own copies.
pkg_check_modules(TLM_JUCE_SYSLIBS REQUIRED IMPORTED_TARGET freetype2 libpng libjpeg zlib)

add_library(tlm_juce STATIC)
target_link_libraries(tlm_juce
  PRIVATE
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_basics
    juce::juce_audio_processors
    juce::juce_opengl
    juce::juce_audio_plugin_client_utils
  PUBLIC
    PkgConfig::TLM_JUCE_SYSLIBS)

target_compile_definitions(tlm_juce PUBLIC
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_MODAL_LOOPS_PERMITTED=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
  JUCE_SHARED_CODE=1
  JUCE_STANDALONE_APPLICATION=0
  JucePlugin_Build_VST=1
  JucePlugin_Build_VST3=0
  JucePlugin_Build_AU=0
  JucePlugin_Build_AUv3=0
  JucePlugin_Build_AAX=0
  JucePlugin_Build_Standalone=0
  JucePlugin_Build_Unity=0
  JucePlugin_Build_LV2=0
  JucePlugin_Enable_IAA=0
  JucePlugin_Enable_ARA=0
  JucePlugin_IsSynth=0
  JucePlugin_IsMidiEffect=0
  JucePlugin_WantsMidiInput=0
  JucePlugin_ProducesMidiOutput=0
  JucePlugin_EditorRequiresKeyboardFocus=1
  JucePlugin_Name="Quarvel"
  JucePlugin_Desc="Loudness and balance meter"
  JucePlugin_Manufacturer="Tallowmere"
  JucePlugin_ManufacturerWebsite="https://tallowmere.com"
  JucePlugin_ManufacturerEmail=""
  JucePlugin_ManufacturerCode=0x546c6d72  # 'Tlmr'
  JucePlugin_PluginCode=0x51563357        # 'QV3W'
  JucePlugin_VSTUniqueID=JucePlugin_PluginCode
  JucePlugin_VSTCategory=kPlugCategEffect
  JucePlugin_VSTNumMidiInputs=0
  JucePlugin_VSTNumMidiOutputs=0
  JucePlugin_Version=${PROJECT_VERSION}
  JucePlugin_VersionString="${PROJECT_VERSION}"
  JucePlugin_VersionCode=0x30904
  JucePlugin_CFBundleIdentifier=com.tallowmere.quarvel
  JucePlugin_AAXIdentifier=com.tallowmere.quarvel
  JucePlugin_AUMainType=0
  JucePlugin_AUSubType=JucePlugin_PluginCode
  JucePlugin_AUExportPrefix=QuarvelAU
  JucePlugin_AUExportPrefixQuoted="QuarvelAU"
  JucePlugin_AUManufacturerCode=JucePlugin_ManufacturerCode)

target_compile_definitions(tlm_juce INTERFACE $<TARGET_PROPERTY:tlm_juce,COMPILE_DEFINITIONS>)
# The framework's headers are system headers to our targets: what they warn
# about is not ours to mend (the plug-in's VST2 wrapper, compiled with our
# own entry, names the deprecated speaker arrangements of the VST2 interface).
target_include_directories(tlm_juce SYSTEM INTERFACE $<TARGET_PROPERTY:tlm_juce,INCLUDE_DIRECTORIES>)
target_include_directories(tlm_juce SYSTEM PUBLIC ${CMAKE_SOURCE_DIR}/platform/vst2sdk)

# JUCE's own sources are not ours to warn about.
target_compile_options(tlm_juce PRIVATE -w)
# Nor ours to instrument for the address and undefined-behaviour sanitizers:
# those check our code, and the calls it makes still go through the
# sanitizer's allocator and intercepted functions. Instrumented, the framework
# took three times as long to compile. The thread sanitizer needs every
# memory access it may see race, so its build keeps the framework
# instrumented.
if(TLM_SANITIZE AND NOT TLM_SANITIZE MATCHES "thread")
  target_compile_options(tlm_juce PRIVATE -fno-sanitize=all)
endif()
set_target_properties(tlm_juce PROPERTIES
  VISIBILITY_INLINES_HIDDEN TRUE
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden)
