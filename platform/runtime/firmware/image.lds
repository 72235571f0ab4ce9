/* The layout of every firmware image: a static PIE that relocates itself, turned into PE32+ by objcopy. */
ENTRY(efi_entry)
SECTIONS {
  . = 0; image_base = .;
  . = 0x1000;
  /* The HII resource's leaf holds an RVA, so .rsrc sits at a fixed address. */
  .rsrc : { KEEP(*(.rsrc)) }
  . = ALIGN(4096);
  .text : { *(.text .text.*) *(.plt .plt.*) }
  . = ALIGN(4096);
  .rodata : { *(.rodata .rodata.*) }
  . = ALIGN(4096);
  .rela.dyn : { rela_start = .; *(.rela.*) rela_end = .; }
  . = ALIGN(4096);
  .tdata : { *(.tdata .tdata.*) }
  .tbss : { *(.tbss .tbss.*) }
  .data : {
    init_start = .; KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*))) KEEP(*(.init_array)) init_end = .;
    *(.got .got.plt) *(.data .data.*)
  }
  . = ALIGN(4096);
  .bss : { *(.bss .bss.*) *(COMMON) }
  . = ALIGN(4096);
  .reloc : { KEEP(*(.reloc)) }
  . = ALIGN(4096);
  .dynamic : { *(.dynamic) }
  /DISCARD/ : { *(.eh_frame .gcc_except_table* .note* .comment) }
}
ASSERT(SIZEOF(.tdata) == 0 && SIZEOF(.tbss) <= 1024, "thread-local data does not fit the runtime's block")
