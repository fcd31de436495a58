# Turns the profile file's key settings into a generated header, so that no key is written in the
# sources. Checked here, at configure time: a wrong key would otherwise only show as every profile
# silently falling back to defaults.
include(${CMAKE_CURRENT_LIST_DIR}/profile_keys.defaults.cmake)

# Printable ASCII of exactly `length` characters; sets `out_hex` to its bytes in hexadecimal.
function(kestrel_check_ascii_key name length out_hex)
  set(value "${${name}}")
  string(LENGTH "${value}" bytes)
  if(NOT bytes EQUAL length)
    message(FATAL_ERROR "${name} must be exactly ${length} ASCII characters, got ${bytes} bytes")
  endif()
  string(HEX "${value}" hex)
  string(REGEX MATCHALL ".." pairs "${hex}")
  foreach(pair IN LISTS pairs)
    if(NOT pair MATCHES "^[2-7][0-9a-f]$" OR pair STREQUAL "7f")
      message(FATAL_ERROR "${name} must hold printable ASCII characters only (found byte 0x${pair})")
    endif()
  endforeach()
  set(${out_hex} "${hex}" PARENT_SCOPE)
endfunction()

kestrel_check_ascii_key(KESTREL_PROFILE_AES_KEY 32 KESTREL_PROFILE_AES_KEY_HEX)
kestrel_check_ascii_key(KESTREL_PROFILE_AES_IV 16 KESTREL_PROFILE_AES_IV_HEX)

string(LENGTH "${KESTREL_PROFILE_HMAC_KEY}" hmac_digits)
if(NOT hmac_digits EQUAL 128 OR NOT KESTREL_PROFILE_HMAC_KEY MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR
    "KESTREL_PROFILE_HMAC_KEY must be exactly 128 hexadecimal digits (64 bytes), got '${KESTREL_PROFILE_HMAC_KEY}'")
endif()
string(TOLOWER "${KESTREL_PROFILE_HMAC_KEY}" KESTREL_PROFILE_HMAC_KEY_HEX)

# "0x77, 0x7a, ..." initialisers for the header.
foreach(item AES_KEY AES_IV HMAC_KEY)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${KESTREL_PROFILE_${item}_HEX}")
  string(REGEX REPLACE ", $" "" KESTREL_PROFILE_${item}_BYTES "${bytes}")
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/profile_keys.h.in
  ${PROJECT_BINARY_DIR}/generated/kestrel/profile_keys.h @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/profile_keys_hex.h.in
  ${PROJECT_BINARY_DIR}/generated/kestrel/profile_keys_hex.h @ONLY)
