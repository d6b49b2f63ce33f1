# Writes the listing of `luagame --dump-lua-api` to OUT, touching the file only when the
# text changed (so an unchanged API leaves the source tree alone).
# cmake -DLUAGAME=path/to/luagame -DOUT=docs/lua-api.md -DPREFS=scratch.sqlite -P WriteLuaApi.cmake
execute_process(
  COMMAND "${LUAGAME}" --dump-lua-api --prefs "${PREFS}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "luagame --dump-lua-api failed (${rc}):\n${errors}")
endif()
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL listing)
  file(WRITE "${OUT}" "${listing}")
  message(STATUS "Updated ${OUT}")
endif()
