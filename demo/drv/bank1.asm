* Sequel demo, bank 1 of the window $8000-$9FFF: the score table in the NOVRAM. Called through
* BKCALL from the primary set with DP = DPAGE.
*
* NOVRAM layout: the nine BCD bytes of the table as 18 cells (high nibble first), then a check
* byte (their sum, exclusive-or $A5) in two cells.

         INCLUDE drv.inc
         SETDP DPAGE

         ORG   BANKTAB
         FDB   NVLOAD,HIINS

* Recalls the NOVRAM and reads the table; a blank or damaged table becomes the default one.
NVLOAD   CLRA
         STA   NVRECALL
         LDA   #$80
         STA   NVRECALL          ; the rising edge recalls
         LDU   #NOVRAM
         LDX   #TABLE
         CLR   <T0
@byte    BSR   CELLS
         STA   ,X+
         ADDA  <T0
         STA   <T0
         CMPX  #TABLE+9
         BNE   @byte
         BSR   CELLS
         EORA  #$A5
         CMPA  <T0
         BNE   @blank
         RTS
@blank   LDX   #HIDEF
         LDU   #TABLE
@copy    LDA   ,X+
         STA   ,U+
         CMPX  #HIDEF+9
         BNE   @copy
         BRA   NVSAVE

* A = the byte in the two cells at U (U moves past them).
CELLS    LDA   ,U+
         ASLA
         ASLA
         ASLA
         ASLA
         STA   <T1
         LDA   ,U+
         ANDA  #$0F
         ORA   <T1
         RTS

* Enters SCOREV into the table when it beats an entry (NEWRANK = its rank), then stores.
HIINS    CLR   <NEWRANK
         LDX   #TABLE
         LDB   #1
@entry   LDA   SCOREV
         CMPA  ,X
         BHI   @insert
         BLO   @lower
         LDA   SCOREV+1
         CMPA  1,X
         BHI   @insert
         BLO   @lower
         LDA   SCOREV+2
         CMPA  2,X
         BHI   @insert
@lower   LEAX  3,X
         INCB
         CMPB  #4
         BLO   @entry
         RTS
@insert  STB   <NEWRANK
         LDU   #TABLE+6          ; the entries from X on move down one place
@move    PSHS  X
         CMPU  ,S++
         BLS   @put
         LDA   ,-U
         STA   3,U
         BRA   @move
@put     LDD   SCOREV
         STD   ,X
         LDA   SCOREV+2
         STA   2,X
* Writes the table and its check byte into the NOVRAM cells, then stores them.
NVSAVE   LDX   #TABLE
         LDU   #NOVRAM
         CLR   <T0
@byte    LDA   ,X+
         BSR   PUTCELLS
         ADDA  <T0
         STA   <T0
         CMPX  #TABLE+9
         BNE   @byte
         EORA  #$A5
         BSR   PUTCELLS
         STA   NVSTORE
         RTS

* The byte in A into two cells at U (U moves past them); A is kept.
PUTCELLS PSHS  A
         LSRA
         LSRA
         LSRA
         LSRA
         STA   ,U+
         LDA   ,S
         STA   ,U+
         PULS  A,PC

HIDEF    FCB   $00,$05,$00, $00,$03,$00, $00,$01,$00

         FILL  $FF,$A000-*
