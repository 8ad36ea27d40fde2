# The application looks for ffmpeg in its resource folder beside the executable and never on
# PATH. A development build links Debian's ffmpeg there: build/resources/ffmpeg/ffmpeg.
find_program(PARVEL_SYSTEM_FFMPEG ffmpeg PATHS /usr/bin NO_DEFAULT_PATH)
if(PARVEL_SYSTEM_FFMPEG)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/resources/ffmpeg)
  file(CREATE_LINK ${PARVEL_SYSTEM_FFMPEG} ${CMAKE_BINARY_DIR}/resources/ffmpeg/ffmpeg SYMBOLIC)
else()
  message(WARNING "ffmpeg not found in /usr/bin: the media jobs will report it missing")
endif()
