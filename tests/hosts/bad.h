/** Documented. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_One(uint32_t caller);
/* Not a doc comment. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_Two(uint32_t caller);
/** Documented but not exported. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_Three(uint32_t caller);
