# Embeds a file into the program at build time: the bytes are reachable as
# `extern "C" const unsigned char SYMBOL[]` and `SYMBOL_end[]`, so the binary runs wherever it is
# copied without the file beside it.
function(tarvok_embed_file target symbol file)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S")
  # Written through configure_file, which leaves an unchanged file alone: rewriting it on every
  # configure would rebuild and relink everything that embeds it.
  file(WRITE "${asm}.in"
    ".section .rodata\n"
    ".global ${symbol}\n"
    ".global ${symbol}_end\n"
    ".balign 16\n"
    "${symbol}:\n"
    ".incbin \"${file}\"\n"
    "${symbol}_end:\n"
    ".byte 0\n"
    ".section .note.GNU-stack,\"\",@progbits\n")
  configure_file("${asm}.in" "${asm}" COPYONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file}")
  target_sources(${target} PRIVATE "${asm}")
endfunction()
