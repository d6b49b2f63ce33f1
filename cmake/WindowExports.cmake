# Writes the dynamic list of what the binary exports for luagame-window.so: every symbol
# name the library uses or defines (nm -D), so that its calls into the host resolve and
# any inline or template definition both hold is one and the same. Exporting everything
# instead would map a symbol table of the whole host at every start.
# Usage: cmake -DNM=nm -DMODULE=luagame-window.so -DOUT=window-exports.list -P this
execute_process(COMMAND ${NM} -D --format=posix ${MODULE} OUTPUT_VARIABLE symbols
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot list the symbols of ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(names)
foreach(line ${lines})
  # "name type [value size]"; a versioned name carries "@VERSION".
  string(REGEX MATCH "^[^ @]+" name "${line}")
  if(name)
    list(APPEND names "${name}")
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(body "{\n")
foreach(name ${names})
  string(APPEND body "  ${name};\n")
endforeach()
string(APPEND body "};\n")
file(WRITE ${OUT}.new "${body}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
