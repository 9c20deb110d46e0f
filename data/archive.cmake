# The asset archive: the pictures (in archive order, those that exist) and the recipe table,
# packed by vesk-pack at build time and embedded as "archive.bin".
set(archive_output ${CMAKE_CURRENT_BINARY_DIR}/archive.bin)
set(archive_recipes ${CMAKE_CURRENT_SOURCE_DIR}/recipes.txt)
# Re-run the configure step when a picture appears or goes away.
file(GLOB archive_picture_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pictures/*.png)
set(archive_pictures)
set(archive_picture_args)
foreach(tag LOGO PIC0 PIC1 PIC2 PIC3 PIC4)
  set(picture ${CMAKE_CURRENT_SOURCE_DIR}/pictures/${tag}.png)
  if(EXISTS ${picture})
    list(APPEND archive_pictures ${picture})
    list(APPEND archive_picture_args "${tag}=${picture}")
  endif()
endforeach()
add_custom_command(OUTPUT ${archive_output}
                   COMMAND vesk-pack ${archive_output} ${archive_recipes} ${archive_picture_args}
                   DEPENDS vesk-pack ${archive_recipes} ${archive_pictures}
                   COMMENT "Packing the asset archive"
                   VERBATIM)
list(APPEND items "archive.bin=${archive_output}")
list(APPEND generated_depends ${archive_output})
