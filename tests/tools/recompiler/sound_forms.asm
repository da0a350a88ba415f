* The sound board's memory forms: RAM at $1000-$107F and $2000-$27FF and its mirrors above
* $8000, ROM at $4000-$7FFF read directly and through its mirror, I/O everywhere else (latches,
* RIOT, POKEY) by constant, direct-page and computed addresses, 16-bit accesses that cross from
* RAM into I/O, a loop and a call through a table. Ends by writing the sound-to-main latch ($0000).
        ORG $4000
START   LDS #$27F0
        LDA #$10
        TFR A,DP
        LDX #$1000
        LDB #$40
FILL    STB ,X+                 ; RAM $1000-$103F
        DECB
        BNE FILL
        LDA $9005               ; RAM through the mirror
        STA $2010
        LDA $C003               ; ROM through the mirror
        STA <$50                ; direct page $10: RAM $1050
        LDA <$81                ; direct page $10: RIOT register (I/O)
        STA $2011
        LDD $107F               ; RAM byte, then the RIOT at $1080
        STD $2012
        LDD $0800               ; the main-to-sound latch, twice
        STD $2014
        LDX #$1800
        LDB #8
POKE    STB B,X                 ; POKEY registers by computed address
        DECB
        BNE POKE
        LDX #$1078
        LDA 9,X                 ; $1081: I/O by computed address
        STA $2016
        LDY #$4000
        LDD 2,Y                 ; ROM word by computed address
        STD $2017
        LDX #CALLS
        JSR [,X]
        STA $2019
        STD $907A               ; RAM through the mirror, 16-bit
        LDD $107A
        STD $201A
        STA >$0000              ; the end
        BRA *

SUB     LDA $1005
        ADDA #3
        RTS

        ORG $7F00
CALLS   FDB SUB
        ORG $7FFE
        FDB START
