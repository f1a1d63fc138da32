# Embeds a file into the program at build time: the bytes are reachable as
# `extern "C" const unsigned char SYMBOL[]` and `SYMBOL_end[]`, so the binary runs wherever it is
# copied without the file beside it.
if(WIN32)
  # PE/COFF: read-only data, and no stack note.
  set(TARVOK_EMBED_SECTION ".section .rdata,\"dr\"\n")
  set(TARVOK_EMBED_TRAILER "")
else()
  # ELF: read-only data, and a note that the object needs no executable stack.
  set(TARVOK_EMBED_SECTION ".section .rodata\n")
  set(TARVOK_EMBED_TRAILER ".section .note.GNU-stack,\"\",@progbits\n")
endif()

function(tarvok_embed_file target symbol file)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S")
  # Written through configure_file, which leaves an unchanged file alone: rewriting it on every
  # configure would rebuild and relink everything that embeds it.
  file(WRITE "${asm}.in"
    "${TARVOK_EMBED_SECTION}"
    ".global ${symbol}\n"
    ".global ${symbol}_end\n"
    ".balign 16\n"
    "${symbol}:\n"
    ".incbin \"${file}\"\n"
    "${symbol}_end:\n"
    ".byte 0\n"
    "${TARVOK_EMBED_TRAILER}")
  configure_file("${asm}.in" "${asm}" COPYONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file}")
  target_sources(${target} PRIVATE "${asm}")
endfunction()
