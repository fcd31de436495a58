# Default key values of the profile file. Every build made with the same three values reads the
# files of every other; a build with other values treats existing profiles as unreadable and starts
# from the default profile. Override per build with -D on the cmake command line.
set(KESTREL_PROFILE_AES_KEY "wzx*gG~dvKKXxUk8Cf85MDi8.=gZLNaL" CACHE STRING
  "Profile file AES-256 key: 32 printable ASCII characters")
set(KESTREL_PROFILE_AES_IV "okXQ=xkx.pS^LtvH" CACHE STRING
  "Profile file AES-CBC initialisation vector: 16 printable ASCII characters")
set(KESTREL_PROFILE_HMAC_KEY
  "c5fd5fcacb7c3f376c06f92883fb4c7df43f548fa72d6e7f4b99b02f7d09d12639ab9ca9e926826001028dc14c2fc99760e3b0d4e1a393712a84e902787b7a19"
  CACHE STRING "Profile file HMAC-SHA-512 key: 64 bytes as 128 hexadecimal digits")
