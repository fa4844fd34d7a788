// A library that has the name of one of the text stack's but none of its
// functions, as a mismatched or broken install would have it.
extern "C" int pellox_text_library_stub() { return 0; }
