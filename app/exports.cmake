# Writes a linker dynamic list (OUTPUT) of every dynamic symbol the modules
# (MODULES, a ;-list of shared objects) use or define. The program exports
# just these of its own symbols, so the modules bind to it exactly as they
# would if it exported everything.
set(names)
foreach(module ${MODULES})
  execute_process(COMMAND ${NM} -D --format=posix ${module}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${module}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line ${lines})
    string(REGEX MATCH "^[^ ]+" name "${line}")
    if(name)
      list(APPEND names "${name}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "{\n")
foreach(name ${names})
  string(APPEND text "  \"${name}\";\n")
endforeach()
string(APPEND text "};\n")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
