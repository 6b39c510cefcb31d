# Warnings are errors on every compiler we build with.
add_compile_options(-Wall -Wextra -Werror)

if(VELTRAX_SANITIZE)
  add_compile_options(-fsanitize=${VELTRAX_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${VELTRAX_SANITIZE})
endif()
